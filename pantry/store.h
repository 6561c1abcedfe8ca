// Storing the result of an edit: the text after F10, and after Esc the
// cursor position in the position line at the start of the file.
//
// Neither can cost the user's words. The text is saved through a temporary
// file and a rename. A position line is a whole number followed by at least
// three blanks, the form this program writes; a first line of blanks only
// holds no word and counts as one too; any other first line, a bare number
// included, is the user's. The number and its four blanks go over the old
// number in a position line, with blanks to the line's end when the line
// is longer and over the CR of a CR LF when they need one character more,
// so the file keeps its length. A line shorter still becomes them (its line
// end kept), and at F10 a first line of the user's gets a new position line
// above it. The number is always the editor's final cursor position.
//
// The start position is read as it always was, from any whole number with
// blanks around it, so a file opens where it did before.
//
// Looking is not writing: after Esc a file whose first line already holds
// the number, or is the user's words, or that changed on disk since it was
// read, is left byte for byte as it is.
#pragma once

#include <string>
#include <string_view>

#include "platform/os/files.h"

namespace pantry {

// What a new Pantry file holds: a position line of the default start.
inline constexpr std::string_view new_file_text = "20   \r\n";

// A first line (without its CR and LF) in the form of a position line.
bool is_position_line(std::string_view line);

// The start position a first line gives (read without its CR and LF): its
// whole number when it holds one with nothing but blanks around it,
// otherwise 20.
long start_position(std::string_view first_line);

// The change of a text's start that stores a position: the first `replace`
// bytes become `text`, and `position` is the value written (the editor's
// final cursor position).
struct PositionChange {
  std::size_t replace = 0;
  std::string text;
  long position = 0;
};
// head: the start of the file, at least its first line and line end when it
// has one (the whole file will do).
PositionChange position_change(std::string_view head, long position);

// After F10: the edited text with its position line, saved safely. The
// text is changed in place to what was saved; position is the value
// written. A save that fails leaves both as they came.
void store_text(const std::string& path, std::string& text, long& position);

// After Esc: only the position line, and only in the file that was read
// (read_as). A change that keeps the file's length is one write at the
// start of the file; one that must grow the line goes through a whole safe
// save. A file that is gone meanwhile is left gone.
void store_position(const std::string& path, long position, const platform::FileIdentity& read_as);

}  // namespace pantry
