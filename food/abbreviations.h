// The abbreviation background of the food entry screens: fixed text, not
// generated from the table. Capitals mark what to type; for the foods in the
// table they read, lower-cased, as the stored abbreviation.
#pragma once

#include <array>
#include <string_view>

namespace food {

inline constexpr std::string_view abbreviation_instruction =
    "   Type foods as shown with 3 letter abbreviation shown by CAPS; Esc ends";

inline constexpr std::string_view abbreviation_rule =
    " ----------------------------------------------------------------------------";

// clang-format off
inline constexpr std::array<std::string_view, 16> abbreviation_list = {
    " FISH:  CLAms   COD   FLOunder   HADdock    HERring   LOBster   MACkerel",
    "        OYSters   SARdines   SCAllops   SHAd   SHRimp   TUNa",
    " DAIRY: CAMembert_cheese   CHEddar_cheese   COTtage_cheese   COttage_cheese_U",
    "        EDAm_cheese   ICE_cream   MIlK   MILk_Low_fat   MIlk_Non_fat",
    "        PARmesan_cheese RiCOtta_cheese ROQuefort_cheese SWIss_cheese YOGurt",
    " LEGUMES: BLack_Beans  CHick_Peas  COWpeas  DRy_Kidney_beans   DRy_Lima_beans",
    "        DRy_Peas  LENtils   NAVy_beans   SOYbeans   TOFu   WHIte_bean ",
    " GRAINS: BARley   BULgar   CRAcked_wheat   EGg_Noodles   MIlleT   OATmeal",
    "        RIce_Brown  RICe_converted   RYE   SPAghetti   WHeat_Bran WHOle_wheat",
    " MEAT:  CHIcken   EGG   HAMburger   PORk   STEak   TURkey",
    " VEGETABLES: ASParagus   BROccoli   BRUssel_sprouts   CAUliflower   COLlards",
    "        KALe   MUShrooms   MUstard_Greens   OKRa   SPInach   TUrniP_greens",
    " STARCHY VEGETABLES:  CORn   LIMa_beans   PEAs   POTato",
    " ADDITIVES:  BREwers_yeast   EGg_White   WHeat_Germ",
    " NUTS & SEEDS: BLack_Walnuts   BRAzil_nuts   CAShews   PEaNuts  PEanut_Butter",
    "        PiSTachio_nuts   SESame_seeds   SUNflower_seeds",
};
// clang-format on

}  // namespace food
