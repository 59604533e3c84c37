// The did-you-mean of zorcfg's usage errors.
#include "cli/Options.h"

#include <QString>
#include <QStringList>
#include <algorithm>
#include <vector>

namespace zor::cli {

namespace {

// Edits that turn a into b: insertions, deletions, substitutions and swaps of neighbours.
int editDistance(const QString &a, const QString &b)
{
    const qsizetype n = a.size();
    const qsizetype m = b.size();
    std::vector<std::vector<int>> d(std::size_t(n + 1), std::vector<int>(std::size_t(m + 1)));
    for (qsizetype i = 0; i <= n; ++i)
        d[i][0] = int(i);
    for (qsizetype j = 0; j <= m; ++j)
        d[0][j] = int(j);
    for (qsizetype i = 1; i <= n; ++i)
        for (qsizetype j = 1; j <= m; ++j) {
            const int cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    return d[n][m];
}

} // namespace

std::optional<QString> closestMatch(const QString &word, const QStringList &candidates)
{
    const auto bare = [](const QString &s) {
        qsizetype i = 0;
        while (i < s.size() && s[i] == u'-')
            ++i;
        return s.mid(i).toLower();
    };
    const QString typed = bare(word);
    // One slip in a short word, two in a longer one; more is another word.
    const int allowed = typed.size() <= 4 ? 1 : 2;
    std::optional<QString> best;
    int bestDistance = allowed + 1;
    for (const QString &candidate : candidates) {
        const int distance = editDistance(typed, bare(candidate));
        if (distance < bestDistance) {
            bestDistance = distance;
            best = candidate;
        }
    }
    return best;
}

} // namespace zor::cli
