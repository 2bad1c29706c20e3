// The Speech Properties dialog's tables: its properties in tab order with
// their values, the names and descriptions, and the example sentences by
// language. Data only, with the lookups over it.
#include <algorithm>
#include <iterator>

#include "demo/speechprops.h"

namespace {

constexpr PropertyValue kReadingModes[] = {{1, "Letter (spell) mode"}, {3, "Sentence mode"}};
constexpr PropertyValue kRateRange[] = {{0, "Slow rate"}, {100, "Fast rate"}};
constexpr PropertyValue kVolumeRange[] = {{0, "Silent voice"}, {100, "Loud voice"}};
constexpr PropertyValue kPitchRange[] = {{0, "Dark voice"}, {100, "Light voice"}};
constexpr PropertyValue kDynamicsRange[] = {{0, "Monotone voice"}, {100, "Expressive voice"}};

constexpr PropertyRow kRows[] = {
    {kPropReadingMode, 61233, 146, kPropertyList, kReadingModes},
    {kPropRate, 61234, 133, kPropertySlider, kRateRange},
    {kPropPause, 61235, 135, kPropertyCheck, {}},
    {kPropVolume, 61236, 130, kPropertySlider, kVolumeRange},
    {kPropPitch, 61238, 134, kPropertySlider, kPitchRange},
    {kPropDynamics, 61239, 137, kPropertySlider, kDynamicsRange},
};

struct Text {
  uint32_t id;
  const char* text;
};

// Sorted by id.
constexpr Text kTexts[] = {
    {61217, "Reading Mode"},
    {61218, "Rate"},
    {61219, "Pause"},
    {61220, "Volume"},
    {61221, "Voice"},
    {61222, "Pitch"},
    {61223, "Dynamics"},
    {61224, "Aspiration"},
    {61233,
     "The reading mode decides how the text is read. In sentence mode the voice reads whole sentences "
     "with their natural rhythm and melody; in letter (spell) mode it spells every word letter by "
     "letter, which helps with names, codes and words it would otherwise misread."},
    {61234,
     "The rate is the speed of the voice. Move the slider to the left for slower, clearer speech, or to "
     "the right for faster speech when you listen to long texts."},
    {61235,
     "With pauses on, the voice makes a short pause between sentences, so that a long text is easier to "
     "follow. Turn pauses off for a more continuous flow of speech."},
    {61236,
     "The volume is the loudness of the voice in percent of the loudest level. At the left end the "
     "voice is silent; at the right end it speaks at full volume."},
    {61238,
     "The pitch is how high or low the voice sounds. Move the slider to the left for a darker, deeper "
     "voice, or to the right for a lighter, higher voice."},
    {61239,
     "The dynamics decide how much the melody of the voice rises and falls. At the left end the voice "
     "speaks in a monotone; toward the right end it becomes more lively and expressive."},
};

struct Example {
  LANGID language;
  uint32_t id;
};

// Looked up in this order; the first match counts.
constexpr Example kExamples[] = {
    {0x0007, 61347}, {0x0409, 61344}, {0x000A, 61350}, {0x000B, 61352}, {0x000C, 61346}, {0x000F, 61353},
    {0x0010, 61348}, {0x0014, 61349}, {0x001D, 61351}, {0x0809, 61345}, {0x0013, 61355}, {0x0006, 61354},
};

struct ExampleSentence {
  uint32_t id;
  const char16_t* text;
};

// Sorted by id. Every character lies in the system code page.
constexpr ExampleSentence kSentences[] = {
    {61344, u"This is Parlora 470, the speech synthesizer from Kestrel-Parlora AB, reading your text aloud."},
    {61345,
     u"This is Parlora 470, the speech synthesiser from Kestrel-Parlora AB, reading your text aloud in British "
     u"English."},
    {61346, u"Voici Parlora 470, le synthétiseur vocal de Kestrel-Parlora AB, qui lit à haute voix le texte écrit."},
    {61347,
     u"Hören Sie, wie Parlora 470, die Sprachsynthese von Kestrel-Parlora AB, geschriebenen Text in natürliche "
     u"Sprache verwandelt."},
    {61348,
     u"Questo è Parlora 470, il sintetizzatore vocale di Kestrel-Parlora AB, che legge ad alta voce qualsiasi "
     u"testo."},
    {61349, u"Dette er Parlora 470, talesyntesen fra Kestrel-Parlora AB, som leser opp tekst på norsk."},
    {61350,
     u"Este es Parlora 470, el sintetizador de voz de Kestrel-Parlora AB, que lee en voz alta cualquier texto en "
     u"español."},
    {61351, u"Det här är Parlora 470, talsyntesen från Kestrel-Parlora AB, som läser upp text på svenska."},
    {61352, u"Tämä on Kestrel-Parlora AB:n puhesyntetisaattori Parlora 470, joka lukee tekstin ääneen."},
    {61353, u"Þetta er Parlora 470, talgervill frá Kestrel-Parlora AB, sem les texta upphátt á íslensku."},
    {61354,
     u"Dette er Parlora 470, talesyntesen fra Kestrel-Parlora AB, som læser dansk tekst højt, og et ord som "
     u"#h u : q s# kan også skrives med lydskrift."},
    {61355, u"Dit is Parlora 470, de spraaksynthesizer van Kestrel-Parlora AB, die geschreven tekst hardop voorleest."},
};

template <typename T>
auto FindById(const T& table, uint32_t id) {
  auto it = std::lower_bound(std::begin(table), std::end(table), id,
                             [](const auto& entry, uint32_t key) { return entry.id < key; });
  return it != std::end(table) && it->id == id ? it->text : nullptr;
}

}  // namespace

std::span<const PropertyRow> SpeechPropertyRows() { return kRows; }

uint32_t PropertyIdOfTab(int tab) {
  if (tab < 0 || static_cast<size_t>(tab) >= std::size(kRows)) return 0;
  return kRows[tab].nameId;
}

const char* SpeechPropertyString(uint32_t id) { return FindById(kTexts, id); }

uint32_t ExampleTextId(LANGID language) {
  for (const Example& e : kExamples) {
    if (e.language == language) return e.id;
  }
  return 0;
}

const char16_t* ExampleText(uint32_t id) { return FindById(kSentences, id); }
