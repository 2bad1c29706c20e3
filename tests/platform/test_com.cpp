#include <gtest/gtest.h>

#include <sys/resource.h>

#include <string>
#include <thread>
#include <vector>

#include "com/com.h"
#include "com_object.h"
#include "loop/loop.h"
#include "scratch_dir.h"

namespace {

// ---- GUID text ----

constexpr GUID kSample = {0x5B3E7A10, 0x4C2D, 0x11D4, {0x9E, 0x21, 0x00, 0xA0, 0xC9, 0x3F, 0x6B, 0x10}};

TEST(ComGuid, TextFormRoundTripsInLowerCase) {
  EXPECT_EQ(GuidFormat(kSample), "{5b3e7a10-4c2d-11d4-9e21-00a0c93f6b10}");
  GUID parsed{};
  ASSERT_TRUE(GuidParse("{5B3E7A10-4C2D-11D4-9E21-00A0C93F6B10}", &parsed));
  EXPECT_EQ(parsed, kSample);
  EXPECT_EQ(GuidFormat(IID_IUnknown), "{00000000-0000-0000-c000-000000000046}");
  EXPECT_EQ(GuidFormat(IID_IClassFactory), "{00000001-0000-0000-c000-000000000046}");
}

TEST(ComGuid, ParseRefusesAnythingButExactlyOneTextForm) {
  const char* bad[] = {
      "{5b3e7a10-4c2d-11d4-9e21-00a0c93f6b1}",    // 37 characters
      "{5b3e7a10-4c2d-11d4-9e21-00a0c93f6b100}",  // 39
      "5b3e7a10-4c2d-11d4-9e21-00a0c93f6b10",     // no braces
      "(5b3e7a10-4c2d-11d4-9e21-00a0c93f6b10)",   // other brackets
      "{5b3e7a10-4c2d-11d4-9e2100-a0c93f6b10}",   // hyphen out of place
      "{5b3e7a1g-4c2d-11d4-9e21-00a0c93f6b10}",   // not hexadecimal
      "{ b3e7a10-4c2d-11d4-9e21-00a0c93f6b10}",   // blank in a field
      "{+b3e7a10-4c2d-11d4-9e21-00a0c93f6b10}",   // sign in a field
      "",
  };
  for (const char* text : bad) {
    GUID g = kSample;
    EXPECT_FALSE(GuidParse(text, &g)) << text;
    EXPECT_EQ(g, kSample) << "left untouched: " << text;
  }
  EXPECT_FALSE(GuidParse(GuidFormat(kSample), nullptr));
}

TEST(ComGuid, CompareIsATotalOrderOverUnsignedFields) {
  GUID high = kSample;
  high.Data1 = 0x80000000u;
  GUID low = kSample;
  low.Data1 = 0x7FFFFFFFu;
  EXPECT_GT(GuidCompare(high, low), 0);
  EXPECT_LT(GuidCompare(low, high), 0);
  GUID lastByte = kSample;
  lastByte.Data4[7] = 0xFF;
  EXPECT_LT(GuidCompare(kSample, lastByte), 0);
  EXPECT_EQ(GuidCompare(kSample, kSample), 0);
  EXPECT_FALSE(IsEqualGUID(kSample, lastByte));
  EXPECT_TRUE(IsEqualCLSID(kSample, kSample));
}

// ---- apartments ----

TEST(ComApartment, NestsAndGivesTheThreadALoop) {
  std::thread([] {
    EXPECT_EQ(Loop::current(), nullptr);
    EXPECT_EQ(CoInitialize(nullptr), S_OK);
    Loop* loop = Loop::current();
    ASSERT_NE(loop, nullptr);
    EXPECT_TRUE(loop->valid());
    EXPECT_EQ(CoInitialize(nullptr), S_FALSE);
    CoUninitialize();
    EXPECT_EQ(Loop::current(), loop) << "still one call to undo";
    CoUninitialize();
    EXPECT_EQ(Loop::current(), nullptr);
  }).join();
}

TEST(ComApartment, AdoptsTheLoopAlreadyCurrent) {
  Loop fake(Loop::Clock::Fake);
  LoopScope scope(fake);
  ASSERT_EQ(CoInitialize(nullptr), S_OK);
  EXPECT_EQ(Loop::current(), &fake);
  CoUninitialize();
  EXPECT_EQ(Loop::current(), &fake);
}

TEST(ComApartment, FailsWhenTheSystemRefusesTheLoopItsDescriptors) {
  const int status = inChild([] {
    // Every descriptor this process may have is taken.
    const rlimit limit{64, 64};
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) return 10;
    std::vector<int> taken;
    for (int fd; (fd = dup(0)) >= 0;) taken.push_back(fd);
    // Two are left: the loop gets its first two and is refused the third.
    for (int i = 0; i < 2 && !taken.empty(); ++i) {
      close(taken.back());
      taken.pop_back();
    }
    if (CoInitialize(nullptr) != E_OUTOFMEMORY) return 1;
    // The two it got are given back.
    for (int i = 0; i < 2; ++i) {
      const int fd = dup(0);
      if (fd < 0) return 6;
      taken.push_back(fd);
    }
    if (Loop::current() != nullptr) return 2;
    void* object = nullptr;
    if (CoCreateInstance(kSample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object) != CO_E_NOTINITIALIZED)
      return 3;
    CoUninitialize();  // nothing to undo
    // With descriptors free again, the apartment comes.
    for (int fd : taken) close(fd);
    if (CoInitialize(nullptr) != S_OK) return 4;
    if (Loop::current() == nullptr || !Loop::current()->valid()) return 5;
    CoUninitialize();
    return 0;
  });
  EXPECT_EQ(status, 0);
}

TEST(ComApartment, ActivationNeedsAnApartment) {
  std::thread([] {
    void* object = &object;
    EXPECT_EQ(CoCreateInstance(kSample, nullptr, CLSCTX_INPROC_SERVER, IID_IUnknown, &object), CO_E_NOTINITIALIZED);
    EXPECT_EQ(object, nullptr);
  }).join();
}

// ---- classes of the process ----

// {0c6b9e30-5f1a-4d8e-a2b4-7d3e9f10c201}
constexpr IID IID_ITag = {0x0c6b9e30, 0x5f1a, 0x4d8e, {0xa2, 0xb4, 0x7d, 0x3e, 0x9f, 0x10, 0xc2, 0x01}};
// {0c6b9e31-5f1a-4d8e-a2b4-7d3e9f10c201}
constexpr CLSID CLSID_Fake = {0x0c6b9e31, 0x5f1a, 0x4d8e, {0xa2, 0xb4, 0x7d, 0x3e, 0x9f, 0x10, 0xc2, 0x01}};

// An object that says which class object made it.
class ITag : public IUnknown {
 public:
  virtual std::string Source() = 0;

 protected:
  ~ITag() = default;
};

class Tagged final : public ComObject<ITag, IID_ITag> {
 public:
  explicit Tagged(std::string source) : source_(std::move(source)) {}
  std::string Source() override { return source_; }

 private:
  std::string source_;
};

// A class object owned by the test; it counts the references it is given.
class FakeFactory final : public IClassFactory {
 public:
  explicit FakeFactory(std::string name) : name_(std::move(name)) {}
  HRESULT QueryInterface(REFIID iid, void** object) override {
    *object = nullptr;
    if (iid != IID_IUnknown && iid != IID_IClassFactory) return E_NOINTERFACE;
    *object = static_cast<IClassFactory*>(this);
    AddRef();
    return S_OK;
  }
  ULONG AddRef() override { return ++refs; }
  ULONG Release() override { return --refs; }
  HRESULT CreateInstance(IUnknown* outer, REFIID iid, void** object) override {
    *object = nullptr;
    if (outer) return CLASS_E_NOAGGREGATION;
    ++created;
    return ComCreate<Tagged>(iid, object, name_);
  }
  HRESULT LockServer(BOOL) override { return S_OK; }

  ULONG refs = 0;
  int created = 0;

 private:
  std::string name_;
};

class ComClassTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(SUCCEEDED(CoInitialize(nullptr))); }
  void TearDown() override {
    ComReplaceOwnClasses({});
    CoUninitialize();
  }

  static std::string SourceOf(REFCLSID clsid) {
    ITag* tag = nullptr;
    const HRESULT hr = CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_ITag, reinterpret_cast<void**>(&tag));
    if (FAILED(hr)) return "failed";
    std::string source = tag->Source();
    tag->Release();
    return source;
  }
};

TEST_F(ComClassTest, ProgramRegisteredClassIsCreatedUntilRevoked) {
  FakeFactory factory("program");
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_Fake, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_NE(cookie, 0u);
  EXPECT_EQ(factory.refs, 1u) << "held while registered";

  EXPECT_EQ(SourceOf(CLSID_Fake), "program");
  EXPECT_EQ(SourceOf(CLSID_Fake), "program");
  EXPECT_EQ(factory.created, 2);
  EXPECT_EQ(factory.refs, 1u) << "the activation gives back the class object's reference";

  void* object = &object;
  EXPECT_EQ(CoCreateInstance(CLSID_Fake, nullptr, CLSCTX_INPROC_SERVER, IID_IClassFactory, &object), E_NOINTERFACE);
  EXPECT_EQ(object, nullptr);
  EXPECT_EQ(CoCreateInstance(CLSID_Fake, nullptr, CLSCTX_LOCAL_SERVER, IID_ITag, &object), REGDB_E_CLASSNOTREG);

  IClassFactory* classObject = nullptr;
  ASSERT_EQ(
      CoGetClassObject(CLSID_Fake, CLSCTX_ALL, nullptr, IID_IClassFactory, reinterpret_cast<void**>(&classObject)),
      S_OK);
  EXPECT_EQ(classObject, &factory);
  classObject->Release();

  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
  EXPECT_EQ(factory.refs, 0u);
  EXPECT_EQ(CoRevokeClassObject(cookie), CO_E_OBJNOTREG);
  EXPECT_EQ(CoCreateInstance(CLSID_Fake, nullptr, CLSCTX_INPROC_SERVER, IID_ITag, &object), REGDB_E_CLASSNOTREG);
}

TEST_F(ComClassTest, NewestRegistrationOfAClassIsAskedFirst) {
  FakeFactory older("older"), newer("newer");
  DWORD c1 = 0, c2 = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_Fake, &older, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &c1), S_OK);
  ASSERT_EQ(CoRegisterClassObject(CLSID_Fake, &newer, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &c2), S_OK);
  EXPECT_EQ(SourceOf(CLSID_Fake), "newer");
  EXPECT_EQ(CoRevokeClassObject(c2), S_OK);
  EXPECT_EQ(SourceOf(CLSID_Fake), "older");
  EXPECT_EQ(CoRevokeClassObject(c1), S_OK);
}

FakeFactory gOwnFactory("layer");

HRESULT OwnClassObject(REFCLSID, REFIID iid, void** object) { return gOwnFactory.QueryInterface(iid, object); }

TEST_F(ComClassTest, LayersOwnClassesComeBeforeTheProgramsRegistrations) {
  static const ComOwnClass kTable[] = {{&CLSID_Fake, &OwnClassObject}};
  FakeFactory program("program");
  DWORD cookie = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_Fake, &program, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE, &cookie), S_OK);
  EXPECT_EQ(SourceOf(CLSID_Fake), "program");
  ComReplaceOwnClasses(kTable);
  EXPECT_EQ(SourceOf(CLSID_Fake), "layer");
  EXPECT_EQ(program.created, 1);
  EXPECT_EQ(gOwnFactory.refs, 0u);
  ComReplaceOwnClasses({});
  EXPECT_EQ(SourceOf(CLSID_Fake), "program");
  EXPECT_EQ(CoRevokeClassObject(cookie), S_OK);
}

TEST_F(ComClassTest, RegistrationNeedsAClassObjectAndAContextItCanServe) {
  FakeFactory factory("x");
  DWORD cookie = 1;
  EXPECT_EQ(CoRegisterClassObject(CLSID_Fake, nullptr, CLSCTX_INPROC_SERVER, 0, &cookie), E_INVALIDARG);
  EXPECT_EQ(cookie, 0u);
  for (DWORD context : {CLSCTX_INPROC_HANDLER, CLSCTX_REMOTE_SERVER, 0u}) {
    cookie = 1;
    EXPECT_EQ(CoRegisterClassObject(CLSID_Fake, &factory, context, 0, &cookie), E_INVALIDARG) << context;
    EXPECT_EQ(cookie, 0u);
  }
  EXPECT_EQ(factory.refs, 0u);
}

TEST_F(ComClassTest, LocalServerRequestIsServedByAClassRegisteredForThatContext) {
  // A program that acts as the local server of a class (a toolbar).
  FakeFactory toolbar("local"), inproc("inproc");
  static const ComOwnClass kTable[] = {{&CLSID_Fake, &OwnClassObject}};
  ComReplaceOwnClasses(kTable);  // in-process only: never a local server
  DWORD local = 0, both = 0;
  ASSERT_EQ(CoRegisterClassObject(CLSID_Fake, &toolbar, CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &local), S_OK);

  const auto create = [](DWORD context) {
    ITag* tag = nullptr;
    if (FAILED(CoCreateInstance(CLSID_Fake, nullptr, context, IID_ITag, reinterpret_cast<void**>(&tag)))) {
      return std::string("failed");
    }
    std::string source = tag->Source();
    tag->Release();
    return source;
  };
  EXPECT_EQ(create(CLSCTX_LOCAL_SERVER), "local");
  EXPECT_EQ(create(CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER), "layer")
      << "in-process comes first when both are asked for";
  ComReplaceOwnClasses({});
  EXPECT_EQ(create(CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER | CLSCTX_LOCAL_SERVER), "local");
  EXPECT_EQ(create(CLSCTX_INPROC_SERVER), "failed") << "registered for the local server only";

  // A registration for both contexts serves both; the newest is asked first.
  ASSERT_EQ(
      CoRegisterClassObject(CLSID_Fake, &inproc, CLSCTX_INPROC_SERVER | CLSCTX_LOCAL_SERVER, REGCLS_MULTIPLEUSE, &both),
      S_OK);
  EXPECT_EQ(create(CLSCTX_LOCAL_SERVER), "inproc");
  EXPECT_EQ(create(CLSCTX_INPROC_SERVER), "inproc");
  EXPECT_EQ(CoRevokeClassObject(both), S_OK);
  EXPECT_EQ(CoRevokeClassObject(local), S_OK);
  EXPECT_EQ(create(CLSCTX_LOCAL_SERVER), "failed");
  void* object = &object;
  EXPECT_EQ(CoCreateInstance(CLSID_Fake, nullptr, CLSCTX_LOCAL_SERVER, IID_ITag, &object), REGDB_E_CLASSNOTREG);
  EXPECT_EQ(object, nullptr);
}

TEST(ComTaskMemory, AllocatesEvenZeroBytesAndFreesNull) {
  void* block = CoTaskMemAlloc(0);
  EXPECT_NE(block, nullptr);
  CoTaskMemFree(block);
  CoTaskMemFree(nullptr);
  auto* bytes = static_cast<unsigned char*>(CoTaskMemAlloc(18));
  ASSERT_NE(bytes, nullptr);
  bytes[17] = 1;
  CoTaskMemFree(bytes);
}

}  // namespace
