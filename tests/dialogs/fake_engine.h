// A scripted engine for the dialog tests: modes, attributes, a lexicon in
// memory with its file, and a log of the calls the dialogs make.
#pragma once

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "dialoghost.h"

// Answers the dialogs' engine calls from plain public members, so a test sets up state before a
// dialog opens and reads it afterwards. Calls that change the mode, settings, voice or lexicon, or
// that speak or translate, append a line to the log before a refusal flag is looked at, so a
// refused call is recorded too. Attributes are shared: a mode change, a setting, a voice parameter
// and a voice reset write the same map that GetAttribute reads. Lexicon entries live in memory;
// loading reads a real file and creating writes one, while saving just counts and clears the
// modified mark.
class FakeDialogEngine : public IDialogEngine {
 public:
  std::vector<std::string> modes{"English (US) Male", "Danish Female", "British Male"};
  int mode = 0;
  bool speaking = false;  // SetMode is refused
  std::map<int, int32_t> attributes{{kTextFlags, 8}, {kPitch, 50},  {kDynamics, 40},     {kAspiration, 30},
                                    {kSpeed, 60},    {kPauseOn, 1}, {kAudioLevel, 32768}};
  // Each default is one above its starting attribute (pitch 50 becomes 51), so a test can tell a
  // reset voice from an untouched one.
  std::map<int, int32_t> defaults{{kPitch, 51}, {kDynamics, 41}, {kAspiration, 31}};
  bool refuseSettings = false;
  std::string escape = "#";
  int readingMode = 0;

  bool lexicon = false;
  std::string lexiconPath;
  bool modified = false;
  std::map<std::string, std::string> entries;
  bool failSave = false, failCreateEntry = false, failLoad = false, failCreate = false;
  int saves = 0;

  std::vector<std::string> spoken;
  HRESULT speakResult = S_OK;
  std::string transcription = "h@'loU";
  bool translateFails = false;
  std::vector<std::pair<int, int>> notices;
  std::vector<std::string> log;

  int ModeCount() override { return static_cast<int>(modes.size()); }
  bool ModeName(int index, std::string* name) override {
    if (index < 0 || index >= ModeCount()) return false;
    *name = modes[static_cast<size_t>(index)];
    return true;
  }
  int CurrentMode() override { return mode; }
  bool SetMode(int index) override {
    log.push_back("SetMode " + std::to_string(index));
    if (speaking) return false;
    mode = index;
    // A new mode brings its own voice and settings.
    attributes[kPitch] = 10 + index;
    attributes[kSpeed] = 20 + index;
    attributes[kAudioLevel] = 65535;
    attributes[kPauseOn] = 0;
    attributes[kTextFlags] = 1;
    return true;
  }
  // An attribute missing from the map is added as 0 and returned, so an unset number reads as 0
  // and does not fail.
  int32_t GetAttribute(int attribute) override { return attributes[attribute]; }
  bool SetAttribute(int setting, DWORD value) override {
    log.push_back("SetAttribute " + std::to_string(setting) + " " + std::to_string(value));
    if (refuseSettings) return false;
    // Settings and attributes are numbered apart, hence the mapping. A setting other than these
    // three is logged and accepted without changing an attribute. A volume such as 0x99999999
    // turns negative in the cast but keeps its low half, 0x9999.
    if (setting == kSetRate) attributes[kSpeed] = static_cast<int32_t>(value);
    if (setting == kSetVolume) attributes[kAudioLevel] = static_cast<int32_t>(value);
    if (setting == kSetPause) attributes[kPauseOn] = static_cast<int32_t>(value);
    return true;
  }
  bool SetVoiceParameter(int index, int value) override {
    log.push_back("SetVoiceParameter " + std::to_string(index) + " " + std::to_string(value));
    if (refuseSettings) return false;
    // Index 1 is kPitch itself and 2 the attribute numbered after it, so this relies on the voice
    // attributes having consecutive numbers.
    attributes[kPitch + index - 1] = value;
    return true;
  }
  void SetReadingMode(int value) override { readingMode = value; }
  std::string EscapeText() override { return escape; }
  void SetEscapeText(const std::string& text) override { escape = text; }
  void ResetVoice() override {
    log.push_back("ResetVoice");
    // Attributes without a default keep their value; a test that wants the speed reset must add
    // kSpeed to the defaults first.
    for (auto [k, v] : defaults) attributes[k] = v;
  }

  bool LoadLexicon(const std::string& path) override {
    log.push_back("LoadLexicon " + path);
    if (failLoad) return false;
    // Loading the path already in use succeeds without reading the file, so entries changed in
    // memory survive it.
    if (lexicon && path == lexiconPath) return true;
    std::ifstream in(path);
    // Returning before any member is touched keeps the previous lexicon when the file cannot be
    // opened.
    if (!in) return false;
    lexicon = true;
    lexiconPath = path;
    modified = false;
    entries.clear();
    std::string word, translation;
    std::string line;
    std::getline(in, line);  // header
    while (in >> word) {
      std::getline(in, translation);
      // The rest of the line still starts with the separator, so one character is dropped: "foo
      // fu" gives the word "foo" and, from " fu", the translation "fu". A word alone on its line
      // gets an empty translation.
      entries[word] = translation.empty() ? "" : translation.substr(1);
    }
    return true;
  }
  bool CreateLexicon(const std::string& path) override {
    log.push_back("CreateLexicon " + path);
    if (failCreate) return false;
    // Truncating empties an existing file at once, so it is left with just the header line.
    std::ofstream out(path, std::ios::trunc);
    if (!out) return false;
    out << "ULEX 1\n";
    lexicon = true;
    lexiconPath = path;
    modified = false;
    entries.clear();
    return true;
  }
  void UnloadLexicon() override {
    log.push_back("UnloadLexicon");
    lexicon = false;
    lexiconPath.clear();
    entries.clear();
  }
  bool HasLexicon() override { return lexicon; }
  std::string LexiconPath() override { return lexiconPath; }
  bool LexiconModified() override { return modified; }
  std::vector<std::string> LexiconWords() override {
    std::vector<std::string> words;
    // The words come in the map's byte order, capitals before small letters; a dialog that wants
    // another order must sort them itself.
    for (const auto& [w, t] : entries) words.push_back(w);
    return words;
  }
  bool GetEntry(const std::string& word, std::string* translation) override {
    auto it = entries.find(word);
    if (it == entries.end()) return false;
    *translation = it->second;
    return true;
  }
  bool CreateEntry(const std::string& word, const std::string& translation) override {
    log.push_back("CreateEntry " + word + "=" + translation);
    if (failCreateEntry || !lexicon) return false;
    // An existing word is overwritten, while a word differing only in case becomes an entry of its
    // own.
    entries[word] = translation;
    modified = true;
    return true;
  }
  bool DeleteEntry(const std::string& word) override {
    log.push_back("DeleteEntry " + word);
    if (!entries.erase(word)) return false;
    modified = true;
    return true;
  }
  bool SaveLexicon() override {
    log.push_back("SaveLexicon");
    // A failed save leaves the modified mark set, so the dialog still sees unsaved changes.
    if (failSave || !lexicon) return false;
    ++saves;
    modified = false;
    return true;
  }
  HRESULT Speak(const std::string& text, DWORD flags) override {
    spoken.push_back(text);
    log.push_back("Speak " + std::to_string(flags));
    return speakResult;
  }
  bool Translate(const std::string& text, std::string* out) override {
    log.push_back("Translate " + text);
    if (translateFails) return false;
    *out = transcription;
    return true;
  }
  void NotifyChange(int code, int detail) override { notices.emplace_back(code, detail); }
};
