/* The least a curses program does to paint one line and wait for a key:
 * the yardstick for the program's start-up. */
#include <curses.h>
#include <locale.h>
#include <stdio.h>

int main(void) {
  setlocale(LC_ALL, "");
  SCREEN* sp = newterm(NULL, stdout, stdin);
  if (!sp) return 1;
  raw();
  noecho();
  mvaddstr(15, 20, "Please enter your choice 1 through 6: ");
  refresh();
  getch();
  endwin();
  delscreen(sp);
  return 0;
}
