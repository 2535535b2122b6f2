#pragma once

#include <QStringList>
#include <QStringView>
#include <QHash>
#include <vector>

namespace PromptEngine {

// Whether the database keeps the word exactly: a lone surrogate has no UTF-8 form and would
// be stored as "?", so such a word is refused where it is added or loaded.
inline bool isStorableMaskWord(QStringView word)
{
    return word.isValidUtf16();
}

// Finds the user's mask words in a text in one pass, whatever the number of words.
//
// Each word matches case-insensitively (Unicode simple case folding, one character
// against one character) and only as a whole word: no letter, digit or underscore of
// any script may touch it on either side. Every such occurrence is reported, also
// where two occurrences of one word overlap ("aa aa" twice in "aa aa aa"): the caller
// chooses among overlapping hits, so a word whose first occurrence loses to a value of
// higher priority is still masked where it occurs again.
//
// Built once per word list (an Aho-Corasick automaton over folded code points).
class MaskWordMatcher
{
public:
    struct Occurrence
    {
        qsizetype start = 0; // UTF-16 offset
        qsizetype end = 0;   // UTF-16 offset, exclusive
        int word = 0;        // index into the word list
    };

    explicit MaskWordMatcher(const QStringList &words = {});

    bool isEmpty() const { return m_wordLengths.empty(); }

    // Appends every occurrence, in order of its end. The text
    // must be valid UTF-16 (lone surrogates are read as themselves).
    void findAll(QStringView text, std::vector<Occurrence> &out) const;

private:
    struct Node
    {
        int fail = 0;
        int dictLink = -1;      // nearest node on the fail chain that ends words
        int firstChild = 0;     // children: [firstChild, firstChild + childCount)
        int childCount = 0;
        int firstOutput = 0;    // words ending here: [firstOutput, firstOutput + outputCount)
        int outputCount = 0;
    };

    int symbolOf(char32_t folded) const;
    int childOf(int node, int symbol) const;
    int step(int node, int symbol) const;

    std::vector<Node> m_nodes;
    std::vector<int> m_childSymbols;  // sorted per node
    std::vector<int> m_childNodes;
    std::vector<int> m_rootNext;      // per symbol, the root's next node
    std::vector<int> m_outputs;       // word indices
    std::vector<int> m_wordLengths;   // in code points
    int m_maxWordLength = 0;
    int m_asciiSymbols[128] = {};
    QHash<char32_t, int> m_otherSymbols;
};

} // namespace PromptEngine
