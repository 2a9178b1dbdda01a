/*
 * Finds the closest known word by filling a table of edit distances for each candidate.
 */
#include "engine/core/spelling.hpp"

#include <algorithm>
#include <vector>

namespace engine {

std::size_t edit_distance(std::string_view a, std::string_view b) {
    // d[i][j] is the cost of turning the first i characters of a into the first j of b.
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i) d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j) d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i)
        for (std::size_t j = 1; j <= b.size(); ++j) {
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + (a[i - 1] != b[j - 1])});
            // Swapped neighbours cost one edit: "ab" to "ba" is 1, not 2.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[a.size()][b.size()];
}

std::string nearest_word(std::string_view word, std::span<const std::string_view> known) {
    // Keys of any length are compared only when short enough to be a typing slip of a known one.
    if (word.empty() || word.size() > 64) return {};
    std::string best;
    // An exclusive bound: 2 admits one edit, 3 admits two.
    std::size_t best_distance = word.size() <= 4 ? 2 : 3;
    for (std::string_view k : known) {
        std::size_t d = edit_distance(word, k);
        // On a tie the earlier word stays. A distance equal to the candidate's length is rejected,
        // so "a" never suggests "b".
        if (d < best_distance && d < k.size()) {
            best_distance = d;
            best = k;
        }
    }
    return best;
}

}  // namespace engine
