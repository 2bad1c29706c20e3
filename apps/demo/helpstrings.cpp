// The help dialogs' string table: names, descriptions and examples.
#include "demo/helpstrings.h"

#include <algorithm>
#include <iterator>

namespace {

// One help text under its id. The type is local to this source file, which keeps it apart from the
// function HelpText declared in helpdialogs.h; including that header here would make the name
// ambiguous outside the unnamed namespace. The tables in helpdialogs.cpp decide which name,
// description and example belong together, and nothing in a row here shows that link. Removing a
// row still compiles: the dialog that uses its id then shows an empty text.
struct HelpText {
  // The search key. Gaps are allowed, and ids must not be worked out from one another. PitchGet
  // has its name at 61376, its description at 61456 and its example at 61504, but the example of
  // PitchSet is 112 and not 61505, which has no row. Keep ids unique: the search stops at the
  // first of two equal ids, so the second text could never be shown.
  uint32_t id;
  // Shown as it stands, line breaks included. In the raw strings a backslash stays as written, so
  // the printf example shows its \n as two characters, and spaces at the start of a line are part
  // of the text. In the ordinary strings each doubled backslash becomes one: the bookmark example
  // is shown as \Mrk=75000\. Adjacent literals are joined with nothing between them, so a piece
  // that ends between two words needs its own closing space.
  const char* text;
};

// Sorted by id.
constexpr HelpText kHelpTexts[] = {
    {112, R"~(DWORD pitch = 0;
pITTSAttributes->PitchGet(&pitch);
pITTSAttributes->PitchSet((WORD)(pitch + 20));)~"},
    {113, R"~(DWORD realTime = 0;
if (SUCCEEDED(pITTSAttributes->RealTimeGet(&realTime)))
    printf("Real time use: %lu\n", realTime);)~"},
    {61296, "Text-to-Speech Engine"},
    {61297, "Text-to-Speech Toolbar Applet"},
    {61298, "Text-to-Speech Clipboard Applet"},
    {61312,
     "The text-to-speech engine turns written text into speech with rules for each language, "
     "so any word can be spoken, not only those of a dictionary. Applications reach it through "
     "the speech interfaces and choose among its voice modes by language, gender and style."},
    {61313,
     "The speech toolbar applet sits beside the other programs and speaks for them. Its buttons "
     "play, pause and stop speech, and its sliders change the speed, pitch and volume of the "
     "voice that is speaking."},
    {61314,
     "The clipboard applet speaks whatever text is copied to the clipboard. It lives as an icon "
     "in the notification area or on the desktop, from which speech can be paused, resumed and "
     "stopped."},
    {61360, "ITTSAttributes"},
    {61361, "ITTSBufNotifySink"},
    {61362, "ITTSCentral"},
    {61363, "ITTSDialogs"},
    {61364, "ITTSEnum"},
    {61365, "ITTSFind"},
    {61366, "ITTSNotifySink"},
    {61376, "PitchGet"},
    {61377, "PitchSet"},
    {61378, "RealTimeGet"},
    {61379, "RealTimeSet"},
    {61380, "SpeedGet"},
    {61381, "SpeedSet"},
    {61382, "VolumeGet"},
    {61383, "VolumeSet"},
    {61384, "BookMark"},
    {61385, "TextDataDone"},
    {61386, "TextDataStarted"},
    {61387, "WordPosition"},
    {61388, "AudioPause"},
    {61389, "AudioReset"},
    {61390, "AudioResume"},
    {61391, "Inject"},
    {61392, "ModeGet"},
    {61393, "Phoneme"},
    {61394, "PosnGet"},
    {61395, "Register"},
    {61396, "TextData"},
    {61397, "ToFileTime"},
    {61398, "UnRegister"},
    {61399, "AboutDlg"},
    {61400, "GeneralDlg"},
    {61401, "LexiconDlg"},
    {61402, "TranslateDlg"},
    {61403, "Select"},
    {61404, "Find"},
    {61405, "AttribChanged"},
    {61406, "AudioStart"},
    {61407, "AudioStop"},
    {61408, "Visual"},
    {61456, "Reads the baseline pitch of the voice, in hertz."},
    {61457,
     "Sets the baseline pitch of the voice, in hertz. Values outside the engine's range are "
     "brought to its nearest limit."},
    {61458, "Reads how much of the processor's time the engine may use, as a percentage of real time."},
    {61459, "Sets how much of the processor's time the engine may use, as a percentage of real time."},
    {61460, "Reads the speaking rate, in words per minute."},
    {61461, "Sets the speaking rate, in words per minute. The change takes effect at the next word."},
    {61462, "Reads the volume; the low word is the left channel, the high word the right channel."},
    {61463, "Sets the volume; the low word is the left channel, the high word the right channel."},
    {61464,
     "Called when the audio reaches a bookmark tag in the text. The bookmark's number comes "
     "with the call."},
    {61465,
     "Called when the engine has finished with a block of text given to TextData. The "
     "application may then free the text."},
    {61466, "Called when the engine starts on a block of text given to TextData."},
    {61467, "Called as each word is spoken, with the word's byte position in the text."},
    {61468, "Pauses the audio at once. Speech goes on where it stopped when AudioResume is called."},
    {61469, "Stops speaking and throws away all text that has not been spoken yet."},
    {61470, "Resumes audio that AudioPause has paused."},
    {61471, "Puts a control tag into the text being spoken, at the current position."},
    {61472,
     "Fills a mode record with the description of the engine's voice mode: its name, "
     "language, gender, age and features."},
    {61473, "Turns text into phonemes without speaking it, in the phoneme set the application asks for."},
    {61474, "Reads the position in the audio stream that is being played now."},
    {61475,
     "Registers a notification sink that hears about attribute changes, the start and end of "
     "audio and the mouth position. Answers a key for UnRegister."},
    {61476,
     "Queues text to be spoken. With the tagged flag the text may hold control tags; a buffer "
     "notification sink hears about the text's progress."},
    {61477, "Converts a position in the audio stream to the time of day at which it is played."},
    {61478, "Removes a notification sink that Register added, by its key."},
    {61479, "Shows the engine's About dialog."},
    {61480, "Shows the engine's general settings dialog."},
    {61481, "Shows the engine's lexicon dialog, in which the user edits how words are pronounced."},
    {61482, "Shows the engine's dialog for translating text into phonemes."},
    {61483,
     "Selects a voice mode by its identifier and makes an engine object for it, bound to an "
     "audio destination."},
    {61484,
     "Finds the voice mode that best matches a partly filled mode record, with weights for "
     "what matters most."},
    {61485, "Called when an attribute of the engine, such as pitch or speed, has changed."},
    {61486, "Called when the engine starts sending audio to its destination."},
    {61487, "Called when the engine has sent its last audio for now."},
    {61488, "Called as the mouth moves, with a description of the mouth's shape for drawing a face."},
    {61504, R"~(WORD pitch = 0;
pITTSAttributes->PitchGet(&pitch);)~"},
    {61507, R"~(pITTSAttributes->RealTimeSet(50);)~"},
    {61508, R"~(DWORD speed = 0;
pITTSAttributes->SpeedGet(&speed);)~"},
    {61509, R"~(pITTSAttributes->SpeedSet(180);)~"},
    {61510, R"~(DWORD volume = 0;
pITTSAttributes->VolumeGet(&volume);)~"},
    {61511, R"~(pITTSAttributes->VolumeSet(0x80008000);)~"},
    {61512, R"~(STDMETHODIMP CBufSink::BookMark(QWORD qTime, DWORD dwMark)
{
    ShowMark(dwMark);
    return NOERROR;
})~"},
    {61513, R"~(STDMETHODIMP CBufSink::TextDataDone(QWORD qTime, DWORD dwFlags)
{
    FreeText();
    return NOERROR;
})~"},
    {61514, R"~(STDMETHODIMP CBufSink::TextDataStarted(QWORD qTime)
{
    ShowSpeaking(TRUE);
    return NOERROR;
})~"},
    {61515, R"~(STDMETHODIMP CBufSink::WordPosition(QWORD qTime, DWORD dwByte)
{
    HighlightWordAt(dwByte);
    return NOERROR;
})~"},
    {61516, R"~(pITTSCentral->AudioPause();)~"},
    {61517, R"~(pITTSCentral->AudioReset();)~"},
    {61518, R"~(pITTSCentral->AudioResume();)~"},
    {61519, R"~(pITTSCentral->Inject("\\Spd=200\\");)~"},
    {61520, R"~(TTSMODEINFO info;
memset(&info, 0, sizeof(info));
pITTSCentral->ModeGet(&info);)~"},
    {61521, R"~(SDATA phonemes;
pITTSCentral->Phoneme(CHARSET_IPAPHONETIC, 0, text, &phonemes);)~"},
    {61522, R"~(QWORD position = 0;
pITTSCentral->PosnGet(&position);)~"},
    {61523, R"~(DWORD key = 0;
pITTSCentral->Register((PVOID)pSink, IID_ITTSNotifySink, &key);)~"},
    {61524, R"~(SDATA data;
data.pData = (PVOID)" Hello world
                .";
            data.dwSize = 13;
pITTSCentral->TextData(CHARSET_TEXT, 0, data, pBufSink, IID_ITTSBufNotifySink);)~"},
    {61525, R"~(FILETIME when;
pITTSCentral->ToFileTime(&qTime, &when);)~"},
    {61526, R"~(pITTSCentral->UnRegister(key);)~"},
    {61527, R"~(pITTSDialogs->AboutDlg(hWnd, NULL);)~"},
    {61528, R"~(pITTSDialogs->GeneralDlg(hWnd, NULL);)~"},
    {61529, R"~(pITTSDialogs->LexiconDlg(hWnd, NULL);)~"},
    {61530, R"~(pITTSDialogs->TranslateDlg(hWnd, NULL);)~"},
    {61531, R"~(PITTSCENTRAL pCentral = NULL;
pITTSEnum->Select(modeID, &pCentral, pAudioDest);)~"},
    {61532, R"~(TTSMODEINFO want, found;
memset(&want, 0, sizeof(want));
want.language.LanguageID = 0x0409;
pITTSFind->Find(&want, NULL, &found);)~"},
    {61533, R"~(PITTSCENTRAL pCentral = NULL;
pITTSFind->Select(found.gModeID, &pCentral, pAudioDest);)~"},
    {61534, R"~(STDMETHODIMP CSink::AttribChanged(DWORD dwAttribute)
{
    if (dwAttribute == TTSNSAC_SPEED) ShowSpeed();
    return NOERROR;
})~"},
    {61535, R"~(STDMETHODIMP CSink::AudioStart(QWORD qTime)
{
    ShowSpeaking(TRUE);
    return NOERROR;
})~"},
    {61536, R"~(STDMETHODIMP CSink::AudioStop(QWORD qTime)
{
    ShowSpeaking(FALSE);
    return NOERROR;
})~"},
    {61537, R"~(STDMETHODIMP CSink::Visual(QWORD qTime, CHAR cIPA, CHAR cEngine,
                           DWORD dwHints, PTTSMOUTH pMouth)
{
    DrawMouth(pMouth);
    return NOERROR;
})~"},
    {61552, "Voice"},
    {61553, "Bookmark"},
    {61554, "Pitch"},
    {61555, "Reset"},
    {61556, "Speed"},
    {61557, "Volume"},
    {61584,
     "\\Vce=charact=value\\\nChanges to the voice mode whose characteristic (such as Language, "
     "Gender or Speaker) has the given value."},
    {61585,
     "\\Mrk=number\\\nPlaces a bookmark; the application hears its number when the audio "
     "reaches it."},
    {61586, "\\Pit=number\\\nSets the baseline pitch, in hertz."},
    {61587, "\\Rst\\\nPuts every setting back to the voice mode's default."},
    {61588, "\\Spd=number\\\nSets the speaking rate, in words per minute."},
    {61589, "\\Vol=number\\\nSets the volume, from 0 (silent) to 65535 (loudest)."},
    {61616, "\\Vce=Language=Swedish\\\n\\Vce=Gender=Female\\"},
    {61617, "\\Mrk=75000\\"},
    {61618, "\\Pit=90\\"},
    {61619, "\\Rst\\"},
    {61620, "\\Spd=120\\"},
    {61621, "\\Vol=32768\\"},
};

}  // namespace

// Looks the id up by halving the sorted table and gives its text, or null when no row has that id.
// Null and empty text are thus different answers here; HelpText in helpdialogs.cpp turns null into
// "" for the views. The text is constant and lasts for the whole run, so the caller may keep the
// pointer but must not free or change it.
const char* HelpString(uint32_t id) {
  // Gives the first row whose id is not below the one asked for. lower_bound calls the comparison
  // with the row first and the key second, so the parameters cannot be swapped. For 61507 it stops
  // at that very row; for 61505 it also stops at 61507, the next id present; for 0 it stops at the
  // first row, 112; and for anything above 61621 it gives the end.
  auto it = std::lower_bound(std::begin(kHelpTexts), std::end(kHelpTexts), id,
                             [](const HelpText& t, uint32_t key) { return t.id < key; });
  // Tells a match from a mere neighbour: 61505 led to the row of 61507, so the ids differ and the
  // answer is null. The end must be ruled out first, because for an id above the last one there is
  // no row to read, and && skips the second test in that case.
  return it != std::end(kHelpTexts) && it->id == id ? it->text : nullptr;
}

// Checks at compile time the order on which the search in HelpString depends. Were 113 placed
// before 112, a search for 112 would stop at 113, find a different id and give null, and the help
// page would stay blank without any error. The comparison is by id alone, in the same direction as
// the search. Two equal neighbours pass this check, unlike the one in demoresources.cpp, so look
// for an existing row before adding an id.
static_assert(std::is_sorted(std::begin(kHelpTexts), std::end(kHelpTexts),
                             [](const HelpText& a, const HelpText& b) { return a.id < b.id; }),
              "help texts must be sorted by id");
