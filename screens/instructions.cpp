/*
 * Shows five fixed pages of help text one after another in the instructions window. The pages are
 * arrays of lines held as spans of differing length, and a single loop writes a page, asks for the
 * prompt and clears the window for the next. The layout depends on line counts: the prompt goes
 * wherever the cursor stands after the last line, so adding or removing a line moves it. The
 * window must already have been made by the start-up sequence.
 */
#include "screens/instructions.h"

#include <array>
#include <span>
#include <string_view>

#include "screens/display.h"
#include "screens/prompts.h"

namespace screens {

namespace {

// Every line is written followed by a line end, so a page's last line is
// the one above its prompt. No line may reach the 78th column: it would
// wrap and push the prompt down a row.

// clang-format off
constexpr std::string_view page1[] = {
    "   Section 1 - List Instructions (this section) (set color on p. 6)",
    "      More instructions are in the Pantry file 'info' (see Section 4).",
    "",
    "   Section 2 - List Foods                                    ",
    "      Lists all the foods of the program, each with the portion that",
    "      corresponds to the quantities the program calculates.",
    "",
    "   Section 3 - Determine Foods",
    "      You select foods and the program shows their protein, calories,",
    "      sodium, fiber and cholesterol amounts and the proportion of",
    "      polyunsaturated to saturated fat.  Foods that complement each other",
    "      are marked by a protein efficiency measure (PRO EF).",
    "",
    "   Section 4 - The Pantry                                      ",
    "      Store your own information: diet progress or plans, exercise,",
    "      recipes, shopping lists.  You can print it and keep it current;",
    "      the files can be fully edited, and 'help' is available while you",
    "      edit.",
    "",
    "   Section 5 - Graph Foods - HERC,CGA,MCGA,EGA,VGA,ATT400,PC3270,IBM8514",
    "",
};

// The empty first string puts the text on the second row, which page 1 gets from a newline in the
// loop's caller instead. The 22 strings here, counting the one made of blanks, leave the prompt on
// the 23rd row. Page 1 has 21 strings and reaches the same row through its extra newline.
constexpr std::string_view page2[] = {
    "",
    "     SECTION 3 ENTERING INSTRUCTIONS:",
    "",
    "   Enter one or two foods to find combinations.  With two foods, the",
    "   program finds third foods for them and adds up the totals of fiber,",
    "   cholesterol and the other amounts, but not of fat.",
    "   To find two-food combinations, press the Return key at 'Enter Food 1'",
    "   and enter a food at 'Enter Food 2'.  Two foods found that way can then",
    "   be entered as 'Enter Food 1' and 'Enter Food 2' to find three or more",
    "   foods that go together.",
    "     ",
    "   The program indicates protein complements with a PRO EF factor:",
    "   PRO EF (PROtein EFficiency) < 5.0 indicates more complementary foods.",
    "",
    "   The program also displays a polyunsaturated to saturated fat ratio",
    "   although it does NOT cumulate this as it does for the other quantities.",
    "",
    "    **Enter three character abbreviation EXACTLY as shown by the capital",
    "      letters in the list.  You may enter either capital or small letters.",
    "",
    "    **Use 'Ctl S' keys to stop  screen display; Esc (twice) for main menu.",
    "",
};

// The limit of six groups and the eight group letters are plain text here, with no link to the
// code that reads them. A change to the accepted letters has to be repeated by hand. This page
// also has 22 strings, so a new line needs another one removed to keep the prompt in place.
constexpr std::string_view page3[] = {
    "",
    "  SECTION 3 ENTERING INSTRUCTIONS - CONTINUED:",
    "",
    "  You may enter up to six food groups to exclude from the display.",
    "  This allows you to limit your search to desired food groups.  The food",
    "  groups are entered as one letter: m (meat, fish, eggs), g (grain),",
    "  l (legume), v (vegetable), s (starchy vegetable), d (dairy), ",
    "  n (nuts and seeds), a (additives).  Just press the return key to ",
    "  ignore exclusion.  ",
    "",
    "  SECTION 5 ENTERING INSTRUCTIONS:",
    "",
    "  Section 5 shows the information of section 3 as graphs, except that",
    "  each bar shows a total as a percentage of",
    "  the daily requirement for an average male of 154 pounds.  For example,",
    "  the sodium of the foods is shown as a percent of the daily sodium",
    "  requirement.  Enter foods as in section 3; more in the Pantry file 'info'.",
    "",
    "  If no graphs show or the machine hangs, your equipment is not",
    "  compatible: use 'Ctrl Break' to get back to DOS if the main menu does",
    "  not appear, and use sections 1 through 4 only.",
    "",
};

// The first string is made of blanks but serves as an empty top row like those of the neighbouring
// pages. The PRO EF limit of 5.0 is also stated on page 2, so the two must be changed together.
constexpr std::string_view page4[] = {
    "                              ",
    "  Read the labels of the foods you buy to check sodium, cholesterol, fat",
    "  and the other amounts, since processing or added salt changes them.",
    "  The amounts in this program are calculated precisely, but the amounts",
    "  in the foods you buy may vary with the brand, the season and the way",
    "  the food was prepared.",
    "  Fat content varies the most, so the program uses a ratio of",
    "  polyunsaturated to saturated fat rather than amounts of fat.",
    "  The quantities are close approximations, each cross-checked from",
    "  up to five different sources.",
    "",
    "  When you plan your purchases, you can combine store coupons for the",
    "  main foods with the complementary foods the program finds, or choose",
    "  the foods with the biggest coupon savings and complement those.",
    "",
    "  You can use the program to find four, five or more complementary foods.",
    "  Third Food Choices with PRO EF < 5.0 complement the top two choices so you",
    "  can choose more than one of the third food choices if you desire.",
    "  Adjust portions, sodium, cholesterol and the other amounts in proportion",
    "  to the amounts of the third, fourth and fifth foods you use.",
    "  The program uniquely checks or modifies your favorite recipes.",
    "",
};

// With 10 strings this page is the shortest, and its prompt comes on the 11th row. It can grow by
// 12 lines before the prompt reaches the row used on the other pages.
constexpr std::string_view page5[] = {
    "",
    "   In general, you use the 'Esc' key to return to the previous menu.",
    "   If you use several subdirectories, you may put the files 'errmsg.err'",
    "   and the graphics driver for your monitor in each subdirectory you use",
    "   a lot, with the DOS copy command.",
    "   You can print the graphs if you run the DOS 'graphics' command ",
    "   before running the 'nutrimix' program.  When you display the graph",
    "   press the 'Shift' and 'PrtSc' keys simultaneously to print the",
    "   graph to a dot matrix or laser printer.",
    "",
};
// clang-format on

constexpr std::array<std::span<const std::string_view>, 5> pages = {page1, page2, page3, page4, page5};

}  // namespace

void run_instructions(platform::Console& con) {
  // This acts on the window that is current on entry, so the caller must still have the menu box
  // in front.
  con.clear();  // the menu box
  con.bring_to_front(win::instructions);
  // Clears again because the window has changed: text from an earlier visit could still be in this
  // one.
  con.clear();
  con.newline();  // page 1 begins on the second row
  // Runs through the pages in order, with no branch of its own for going back or leaving early.
  for (std::size_t p = 0; p < pages.size(); ++p) {
    for (std::string_view line : pages[p]) {
      con.write(line);
      // The line end after the last string is what gives the prompt a row of its own. On page 1
      // the cursor starts on row 1, counted from 0, and 21 lines bring it to row 22.
      con.newline();
    }
    // Pages are counted from 0 in the array but from 1 in the prompt, so it is given 1 to 5.
    screens::page_prompt(con, static_cast<int>(p + 1));
    // Removes both the page and its prompt, so the next page starts from the top. After page 5 the
    // empty window stays in front, and the caller has to bring up whatever comes next.
    con.clear();
  }
}

}  // namespace screens
