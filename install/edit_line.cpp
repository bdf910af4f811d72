#include "install/edit_line.h"

#include <algorithm>

#include "host/terminal/keys.h"
#include "install/keyboard.h"
#include "install/screen.h"

namespace install {

namespace {

namespace keys = host::keys;

// The editor's state while it runs.
struct Field {
  std::string& text;
  int width;
  bool insert = false;
  int index = 0;
  int length = 0;  // characters typed, at most the width

  char& At(int i) { return text[static_cast<std::size_t>(i)]; }

  // The characters from `from` on move one place left; a blank enters at
  // the end.
  void RemoveAt(int from) {
    for (int i = from; i < width - 1; ++i) At(i) = At(i + 1);
    At(width - 1) = ' ';
  }
};

bool IsTyped(int key) {
  return key >= 32 && key <= 254;
}

Shape EditShape(const Field& field) {
  return field.insert ? Shape::kBlock : Shape::kUnderline;
}

// The keys that work inside the field and after its end alike. Returns
// true when the field must be drawn again.
bool EditingKey(Field& field, int key, Ui& ui) {
  switch (key) {
    case keys::kBackspace:
      if (field.index == 0) return false;
      field.RemoveAt(field.index - 1);
      --field.index;
      field.length = std::max(0, field.length - 1);
      return true;
    case keys::kRight:
      if (field.index < field.length) ++field.index;
      return false;
    case keys::kLeft:
      if (field.index > 0) --field.index;
      return false;
    case keys::kEnd:
      field.index = field.length;
      return false;
    case keys::kHome:
      field.index = 0;
      return false;
    case keys::kIns:
      field.insert = !field.insert;
      CursorShape(ui, EditShape(field));
      return false;
    case keys::kDel:
      // After the field's end there is no character under the cursor.
      if (field.index >= field.width) return false;
      field.RemoveAt(field.index);
      if (field.length > field.index) --field.length;
      return true;
    default:
      return false;
  }
}

}  // namespace

int EditLine(Ui& ui, int row, int column, std::string& text, int width, int attribute) {
  if (text.size() > static_cast<std::size_t>(width)) text.resize(static_cast<std::size_t>(width));
  Field field{text, width};
  field.length = static_cast<int>(text.size());
  text.resize(static_cast<std::size_t>(width), ' ');

  const auto draw = [&] { WriteText(ui, row, column, text, attribute); };
  draw();
  SetCursor(ui, row, column);
  CursorShape(ui, Shape::kUnderline);

  for (;;) {
    const bool inside = field.index < width;
    int key = 0;
    if (inside) {
      SetCursor(ui, row, column + field.index);
      key = ReadKey(ui);
    } else {
      // A full field: the cursor waits one column after it.
      SetCursor(ui, row, column + width);
      CursorShape(ui, Shape::kTopLines);
      key = ReadKey(ui);
      CursorShape(ui, EditShape(field));
    }

    if (IsTyped(key)) {
      if (!inside) continue;
      if (field.insert) {
        for (int i = width - 1; i > field.index; --i) field.At(i) = field.At(i - 1);
        if (field.length < width) ++field.length;
      }
      field.At(field.index) = static_cast<char>(key);
      ++field.index;
      field.length = std::max(field.length, field.index);
      draw();
    } else if (key == keys::kEnter || key == keys::kEsc) {
      HideCursor(ui);
      return key;
    } else if (EditingKey(field, key, ui)) {
      draw();
    }
  }
}

}  // namespace install
