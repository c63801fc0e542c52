#pragma once

#include "ToolsGL/VRMLFile.h"

#include <algorithm>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

namespace Tessarin::Tools {

// The words of VRML97 text held in memory: white space and commas separate them, "#" starts a comment to the
// end of its line, braces and brackets are words of their own wherever they stand, and a quoted string is one
// word. DEF names remember where their node starts so that USE can read it again; nesting and the words read
// (USE can repeat text) are bounded so that no file exhausts the stack or runs without end.
class VRMLFile::Reader {
public:
    static constexpr int kMaximumDepth = 256;

    enum Kind { kWord, kString, kOpenBrace, kCloseBrace, kOpenBracket, kCloseBracket };
    struct Token {
        Kind kind = kWord;
        std::string text;
        bool Is(const char* word) const { return kind == kWord && text == word; }
    };

    explicit Reader(std::string text) : m_text(std::move(text))
    {
        m_budget = 8 * static_cast<uint64_t>(m_text.size()) + 100000;
    }

    // False at the end of the text (or when the word budget is spent, which also fails the read).
    bool Next(Token& token)
    {
        if (m_budget == 0) {
            m_exhausted = true;
            return false;
        }
        --m_budget;
        SkipSpace();
        if (m_position >= m_text.size()) {
            m_ended = true;
            return false;
        }
        const char c = m_text[m_position];
        token.text.clear();
        switch (c) {
        case '{': token.kind = kOpenBrace; break;
        case '}': token.kind = kCloseBrace; break;
        case '[': token.kind = kOpenBracket; break;
        case ']': token.kind = kCloseBracket; break;
        case '"': return ReadString(token);
        default: return ReadWord(token);
        }
        token.text = c;
        ++m_position;
        return true;
    }

    bool Ended() const { return m_ended || m_exhausted; }
    bool Exhausted() const { return m_exhausted; }
    size_t Position() const { return m_position; }
    // The line of the position, from 1.
    size_t Line() const
    {
        const auto end = m_text.begin() + std::ptrdiff_t(std::min(m_position, m_text.size()));
        return 1 + size_t(std::count(m_text.begin(), end, '\n'));
    }
    size_t Remaining() const { return m_position < m_text.size() ? m_text.size() - m_position : 0; }
    void SetPosition(size_t position)
    {
        m_position = position;
        m_ended = false;
    }

    bool Enter()
    {
        if (m_depth >= kMaximumDepth) {
            m_tooDeep = true;
            return false;
        }
        ++m_depth;
        return true;
    }
    void Leave() { --m_depth; }
    bool TooDeep() const { return m_tooDeep; }

    // The shapes of the children a Switch or LOD does not show, which are read but left out.
    void CountUnchosen(int64_t shapes) { m_unchosen += shapes; }
    int64_t Unchosen() const { return m_unchosen; }

    // The node after an optional DEF name or named by USE; parse gets the node's type word. NULL stands for no
    // node. A USE reads the text of the named node again and then returns to where it was.
    bool ReadNode(const std::function<bool(const Token& type)>& parse)
    {
        Token token;
        if (!Next(token))
            return false;
        if (token.Is("NULL"))
            return true;
        if (token.Is("DEF")) {
            Token name;
            if (!Next(name) || name.kind != kWord)
                return false;
            const size_t at = m_position;
            if (!Next(token))
                return false;
            const bool ok = parse(token);
            m_definitions[name.text] = at;
            return ok;
        }
        if (token.Is("USE")) {
            Token name;
            if (!Next(name) || name.kind != kWord)
                return false;
            const auto found = m_definitions.find(name.text);
            if (found == m_definitions.end() || !Enter())
                return false;
            const size_t back = m_position;
            m_position = found->second;
            bool ok = Next(token) && parse(token);
            // The end of the defined node's text is not the end of the file.
            const bool exhausted = m_exhausted;
            SetPosition(back);
            m_exhausted = exhausted;
            ok = ok && !exhausted;
            Leave();
            return ok;
        }
        return parse(token);
    }

private:
    void SkipSpace()
    {
        while (m_position < m_text.size()) {
            const char c = m_text[m_position];
            if (c == '#') {
                const size_t end = m_text.find_first_of("\n\r", m_position);
                m_position = end == std::string::npos ? m_text.size() : end;
            } else if (std::isspace(static_cast<unsigned char>(c)) || c == ',') {
                ++m_position;
            } else {
                break;
            }
        }
    }

    bool ReadWord(Token& token)
    {
        token.kind = kWord;
        const size_t start = m_position;
        while (m_position < m_text.size()) {
            const char c = m_text[m_position];
            if (std::isspace(static_cast<unsigned char>(c)) || c == ',' || c == '{' || c == '}' || c == '[' ||
                c == ']' || c == '#' || c == '"')
                break;
            ++m_position;
        }
        token.text.assign(m_text, start, m_position - start);
        return true;
    }

    // Quotes inside are written \" and backslashes \\; carriage returns are dropped.
    bool ReadString(Token& token)
    {
        token.kind = kString;
        ++m_position;
        while (m_position < m_text.size() && m_text[m_position] != '"') {
            char c = m_text[m_position++];
            if (c == '\\' && m_position < m_text.size())
                c = m_text[m_position++];
            if (c != '\r')
                token.text += c;
        }
        if (m_position >= m_text.size()) {
            m_ended = true;
            return false;
        }
        ++m_position;
        return true;
    }

    std::string m_text;
    size_t m_position = 0;
    bool m_ended = false;
    bool m_exhausted = false;
    bool m_tooDeep = false;
    int m_depth = 0;
    int64_t m_unchosen = 0;
    uint64_t m_budget = 0;
    std::map<std::string, size_t> m_definitions;
};

}  // namespace Tessarin::Tools
