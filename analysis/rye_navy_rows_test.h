// The choice rows of rye and navy beans with meat and dairy left out, in
// table order: what the combination search writes and Determine Foods shows.
#pragma once

#include <string>
#include <vector>

namespace analysis {

inline const std::vector<std::string> rye_navy_choices = {
    " tofu             l   18.0     517      18       0     8.5      3.7    11",
    " navy beans       l   17.0     692       2       0    10.0       na    15",
    " white bean       l   17.0     598       1       0    10.0       na    15",
    " sunflower seeds  n   16.0     602       1       0     3.5      6.0    10",
    " brazil nuts      n   14.0     618       2       0     4.5      1.5    11",
    " rye              g   16.0     634       1       0     4.5       na    12",
    " spaghetti        g   15.0     592       3       0     5.5       na    10",
    " wheat germ       a   14.0     480       1       0     8.0       na    10",
    " wheat bran       g   12.9     464       2       0     4.5       na    13",
    " lima beans       s   16.5     518       2       0    12.5       na    13",
    " corn             s   15.5     553       2       0     7.5       na    13",
    " mushrooms        v   14.0     470      16       0     6.5       na    10",
    " cauliflower      v   13.8     474      16       0    11.5       na    11",
    " spinach          v   13.5     469     101       0     6.0       na    12",
};

}  // namespace analysis
