#pragma once

#include <QString>

class Dataset;

// The type-ahead search of the list windows: the typed text is tried as the beginning of
// the code, then of the name. A row located by a case-insensitive search counts as found
// only if its field begins with the text exactly, letter case included.
namespace typeahead {

enum class Match { None, Code, Name };

// Length of the text in bytes of its stored (UTF-8) form: an accented letter counts two.
int byteLength(const QString &text);

// Locates the text in the code field, as ordering by it would find it, when its byte length
// is at most codeLimit; if that is not an exact match, tries the name field in the same way
// when the length is at most nameLimit. The table keeps its order; a located row stays
// current even when its letter case makes the match fail.
Match search(Dataset &table, const QString &text, const QString &codeField, const QString &nameField,
             int codeLimit, int nameLimit);

// One located step on one field: order by it, locate, and check the exact beginning.
bool searchField(Dataset &table, const QString &field, const QString &text);

} // namespace typeahead

// Narrowing a list to the rows whose chosen field contains a word fragment.
namespace narrowing {

// The field searched for a selector text: "Megnevezés" or "név" the name field, "Sorszám"
// the code, "Információ" the free text; anything else gives no field (every row shown).
QString fieldFor(const QString &selectorText, const QString &nameField);

// True when the word occurs in the value, comparing with only the letters a-z made capital.
bool contains(const QString &value, const QString &word);

} // namespace narrowing
