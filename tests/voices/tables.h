// The tables a language keeps for the shared voice tests, in its folder:
// vowels.txt (the vowels' formant targets, which its phoneme generator
// reads too) and tests/*.txt (see languages/README.md).
//
// A table is lines of fields separated by "|", each field trimmed of
// blanks; # starts a comment line; blank lines are skipped. In a field,
// \xHH is the byte HH, \| a "|" and \\ a backslash.
#pragma once

#include <string>
#include <vector>

namespace voice_tables {

using Row = std::vector<std::string>;

// The folder, compiled file, .reg file and code of the language under test.
const char *language_dir();
const char *language_file();
const char *language_reg();
const char *language_code();

// The rows of `path` (relative to the language folder); `found` is set to
// whether the file exists. A malformed line (a bad escape) fails the test
// that reads it.
std::vector<Row> read(const std::string &path, bool *found = nullptr);

// The rows of tests/<table>.txt whose first field is `kind`, without it.
std::vector<Row> rows(const std::string &table, const std::string &kind);

double number(const std::string &field);

}  // namespace voice_tables
