/*
 * Turns each key into a change made at once to the EditorState or a command returned to the
 * caller. handle first decides whether the key goes on with the current undo step, then act
 * carries it out. There a key that follows Alt-F1 or Ctrl-K goes to second_key, a motion goes to
 * the state's move, and the rest are sorted by scan code or by character. The waiting prefix, the
 * last kind of run and the last key's time carry over between calls, so one EditorKeys must see
 * the keys in order.
 */
#include "platform/editor/editor_keys.h"

namespace platform {

namespace {

// Holds for lower-case letters only: 'a' gives 1, 'k' gives 11, 'z' gives 26. Being constexpr, it
// can stand as a case label in act.
constexpr char32_t ctrl(char c) {
  return static_cast<char32_t>(c - 'a' + 1);
}

// m is written only when the result is true; act passes it in unset and must not read it after
// false.
bool motion_of(const Key& k, Motion& m) {
  if (!k.is_ext()) return false;
  switch (k.scan) {
    case key::left:
      m = Motion::left;
      return true;
    case key::right:
      m = Motion::right;
      return true;
    case key::up:
      m = Motion::up;
      return true;
    case key::down:
      m = Motion::down;
      return true;
    case key::home:
      m = Motion::home;
      return true;
    case key::end:
      m = Motion::end;
      return true;
    case key::pgup:
      m = Motion::page_up;
      return true;
    case key::pgdn:
      m = Motion::page_down;
      return true;
    case key::ctrl_home:
    case key::ctrl_pgup:
      m = Motion::text_start;
      return true;
    case key::ctrl_end:
    case key::ctrl_pgdn:
      m = Motion::text_end;
      return true;
    case key::ctrl_left:
      m = Motion::word_left;
      return true;
    case key::ctrl_right:
      m = Motion::word_right;
      return true;
    default:
      return false;
  }
}

// A character that goes into the text; other control codes do nothing, so
// that a stray one cannot land there.
bool is_typed(const Key& k) {
  // Surrogates and values above 0x10FFFF are refused too, as UTF-8 has no encoding for them. Tab
  // (9) fails this test, so callers handle it apart.
  return !k.is_ext() && k.ch >= 0x20 && !(k.ch >= 0x7F && k.ch < 0xA0) &&
         !(k.ch >= 0xD800 && k.ch <= 0xDFFF) && k.ch <= 0x10FFFF;
}

}  // namespace

KeyOutcome EditorKeys::second_key(EditorState& s, const Key& k) {
  Prefix p = prefix_;
  // Cleared before the key is looked at, so that every way out, even an unknown second key, ends
  // the wait.
  prefix_ = Prefix::none;
  if (p == Prefix::alt_f1) {
    if (!k.is_ext() && k.ch >= '1' && k.ch <= '8')
      return {EditorCommand::user_menu, static_cast<int>(k.ch - '0')};
    return {};
  }
  // The letter in either case, or with Ctrl still held.
  auto second = [&](char c) {
    // For 'w' this takes 'w', 'W' and 23, which is Ctrl-W.
    return k.is(static_cast<char32_t>(c)) || k.is(static_cast<char32_t>(c - 'a' + 'A')) || k.is(ctrl(c));
  };
  if (second('w')) return {EditorCommand::write_block};
  if (second('r')) return {EditorCommand::read_file};
  if (second('s')) return {EditorCommand::save_and_go_on};
  if (second('d')) return {EditorCommand::save};
  if (second('o')) {
    s.set_wrap(!s.wrap());
    return {EditorCommand::wrap_switched};
  }
  if (second('i')) {
    s.set_auto_indent(!s.auto_indent());
    return {EditorCommand::indent_switched};
  }
  // Esc takes a Ctrl-K back without a word.
  if (k.is(key::esc)) return {};
  return {EditorCommand::not_ctrl_k};
}

KeyOutcome EditorKeys::handle(EditorState& s, const Key& k, std::int64_t now_ms) {
  // A run of typing or of deleting is one step, up to a key of another
  // kind; a typing run also ends at a pause.
  Run run = Run::other;
  // While a prefix waits, the key is a command letter and not text: the W of Ctrl-K W stays
  // Run::other.
  if (prefix_ == Prefix::none) {
    if (is_typed(k) || k.is(key::tab)) run = Run::typing;
    if (k.is(key::backspace) || k.is(0x7F) || k.is_ext(key::del)) run = Run::deleting;
  }
  // Has to come before act, so that the edit falls into the new step. With a limit of 1000, a gap
  // of 999 ms goes on with the typing run and one of 1000 ends it.
  if (run != last_run_ || run == Run::other ||
      (run == Run::typing && now_ms - last_key_ms_ >= typing_pause_ms))
    s.end_step();
  last_run_ = run;
  last_key_ms_ = now_ms;
  return act(s, k);
}

KeyOutcome EditorKeys::act(EditorState& s, const Key& k) {
  s.clear_highlight();
  if (k.is_ext(key::paste)) {
    // A paste is text whatever was pressed before it.
    prefix_ = Prefix::none;
    s.end_shift();
    return {EditorCommand::paste};
  }
  if (prefix_ != Prefix::none) {
    s.end_shift();
    KeyOutcome o = second_key(s, k);
    // second_key answers write_block without looking at the block, so its absence is caught here.
    if (o.command == EditorCommand::write_block && !s.has_block()) return {EditorCommand::no_block};
    return o;
  }
  Motion m;
  if (motion_of(k, m)) {
    s.move(m, k.shift);
    return {};
  }
  // Motions have returned by now: move is told of Shift itself, while any other key ends a Shift
  // selection.
  s.end_shift();
  if (k.is_ext()) {
    switch (k.scan) {
      case key::del:
        s.del();
        return {};
      case key::ins:
        s.set_overwrite(!s.overwrite());
        return {};
      case key::f1:
        return {EditorCommand::help};
      // Function keys are counted on from F1, so f1 + 1 is F2 and f1 + 8 is F9.
      case key::f1 + 1:
        return {EditorCommand::goto_line};
      case key::f1 + 2:
        return {EditorCommand::search};
      case key::f1 + 3:
        s.mark();
        return {};
      case key::f1 + 4:
        return {s.copy_block() ? EditorCommand::none : EditorCommand::no_block};
      case key::f1 + 5:
        // Asked first, so that a false from move_block can be reported as the cursor being inside
        // the block.
        if (!s.has_block()) return {EditorCommand::no_block};
        return {s.move_block() ? EditorCommand::none : EditorCommand::not_into_block};
      case key::f1 + 6:
        return {s.delete_block() ? EditorCommand::none : EditorCommand::no_block};
      case key::f1 + 7:
        return {EditorCommand::replace};
      case key::f1 + 8:
        return {EditorCommand::app_menu};
      case key::f10:
        return {EditorCommand::save};
      case key::alt_f1:
        prefix_ = Prefix::alt_f1;
        return {};
      default:
        return {};
    }
  }
  switch (k.ch) {
    case key::esc:
      return {EditorCommand::quit};
    case key::enter:
    case U'\n':
      s.new_line();
      return {};
    case key::backspace:
    case 0x7F:
      s.backspace();
      return {};
    case key::tab:
      s.tab();
      return {};
    case ctrl('k'):
      prefix_ = Prefix::ctrl_k;
      return {};
    case ctrl('l'):
      return {EditorCommand::search_again};
    case ctrl('z'):
      return {s.undo() ? EditorCommand::none : EditorCommand::nothing_to_undo};
    case ctrl('y'):
      return {s.redo() ? EditorCommand::none : EditorCommand::nothing_to_redo};
    default:
      break;
  }
  // Control codes without a case above also get here, and is_typed drops them.
  if (is_typed(k)) s.type(k.ch);
  return {};
}

}  // namespace platform
