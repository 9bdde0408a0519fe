/*
 * Reads a whole JSON text into one QCborValue by recursive descent over its bytes.
 * JsonReader::parse runs a Parser's document(), where parseValue picks a reader by the next byte,
 * and the object and array readers call back into it for their contents. They share the position
 * _pos, which only moves forward and is left just past what was read. A failure throws
 * JsonParseError through fail(), so no partial value is returned.
 */
#include "core/utils/json_reader.h"

#include <QCborArray>
#include <QCborMap>
#include <QStringDecoder>

#include <charconv>

using namespace Qt::Literals::StringLiterals;

namespace tovira {

namespace {

// Bounds the recursion, so that deeply nested text ends in a JsonParseError and not in an
// exhausted stack. The outermost value is at depth 0.
constexpr int maxDepth = 256;

// Keeps a view of the text, not a copy, so the bytes must outlive the parser. _pos is not reset,
// so each instance reads one document.
class Parser
{
public:
    explicit Parser(QByteArrayView text)
        : _text(text)
    {
    }

    QCborValue document()
    {
        QCborValue value = parseValue(0);
        skipSpace();
        if (_pos != _text.size())
            fail(u"unexpected text after the value"_s);
        return value;
    }

private:
    [[noreturn]] void fail(const QString &what) const
    {
        // The offset counts bytes, not characters, and is where reading stood when the error was
        // noticed.
        throw JsonParseError(u"Invalid JSON at offset %1: %2"_s.arg(_pos).arg(what));
    }

    void skipSpace()
    {
        while (_pos < _text.size()) {
            const char c = _text[_pos];
            if (c != ' ' && c != '\t' && c != '\n' && c != '\r')
                return;
            ++_pos;
        }
    }

    // The '\0' given at the end matches no token, so callers can test the next byte without a
    // bounds check of their own.
    [[nodiscard]] char peek() const { return _pos < _text.size() ? _text[_pos] : '\0'; }

    void expectWord(std::string_view word)
    {
        const auto size = qsizetype(word.size());
        // The length is tested first because sliced() needs a range inside the text. Only the word
        // itself is matched: in "truex" the "x" is left over and refused by whichever caller reads
        // on.
        if (_text.size() - _pos < size || _text.sliced(_pos, size) != QByteArrayView(word.data(), size))
            fail(u"unknown literal"_s);
        _pos += qsizetype(word.size());
    }

    QCborValue parseValue(int depth)
    {
        if (depth > maxDepth)
            fail(u"nesting too deep"_s);
        // Space is skipped here, so each reader below starts on the first byte of its value.
        skipSpace();
        switch (peek()) {
        case '{':
            return parseObject(depth);
        case '[':
            return parseArray(depth);
        case '"':
            return QCborValue(parseString());
        case 't':
            expectWord("true");
            return QCborValue(true);
        case 'f':
            expectWord("false");
            return QCborValue(false);
        case 'n':
            expectWord("null");
            return QCborValue(nullptr);
        default:
            return parseNumber();
        }
    }

    /// Takes `c` when it comes next, past any space.
    bool take(char c)
    {
        skipSpace();
        if (peek() != c)
            return false;
        ++_pos;
        return true;
    }

    /// Past the opening bracket: true, with `close` taken, when the object or array is empty.
    bool closesAtOnce(char close)
    {
        ++_pos;
        return take(close);
    }

    /// After a member or an element: false past a ',', true with `close` taken.
    bool closesAfterItem(char close)
    {
        // After a comma the loop must find another item, so "[1,]" fails in parseValue and a '}'
        // after a comma fails as a missing key.
        if (take(','))
            return false;
        if (!take(close))
            fail(u"expected ',' or '"_s + QLatin1Char(close) + u"'"_s);
        return true;
    }

    QCborValue parseObject(int depth)
    {
        QCborMap map;
        if (closesAtOnce('}'))
            return map;
        do {
            skipSpace();
            if (peek() != '"')
                fail(u"expected a key"_s);
            const QString key = parseString();
            skipSpace();
            if (peek() != ':')
                fail(u"expected ':'"_s);
            ++_pos;
            // A repeated key overwrites the earlier value: {"a":1,"a":2} gives 2.
            map.insert(key, parseValue(depth + 1));
        } while (!closesAfterItem('}'));
        return map;
    }

    QCborValue parseArray(int depth)
    {
        QCborArray array;
        if (closesAtOnce(']'))
            return array;
        do {
            array.append(parseValue(depth + 1));
        } while (!closesAfterItem(']'));
        return array;
    }

    int hex4()
    {
        // Checked once for all four bytes, so the loop can index without further tests. Each digit
        // shifts the value by four bits: "00e9" gives 0xE9.
        if (_pos + 4 > _text.size())
            fail(u"short \\u escape"_s);
        int value = 0;
        for (int i = 0; i < 4; ++i) {
            const char c = _text[_pos++];
            value <<= 4;
            if (c >= '0' && c <= '9')
                value |= c - '0';
            else if (c >= 'a' && c <= 'f')
                value |= c - 'a' + 10;
            else if (c >= 'A' && c <= 'F')
                value |= c - 'A' + 10;
            else
                fail(u"bad \\u escape"_s);
        }
        return value;
    }

    // Decodes a run of plain bytes in one go. Runs end at a quote or a backslash, bytes that never
    // occur inside a multi-byte UTF-8 character, so no valid character is split between two runs.
    void appendUtf8(QString &out, qsizetype from, qsizetype to)
    {
        if (from == to)
            return;
        QStringDecoder decoder(QStringDecoder::Utf8);
        out += decoder.decode(_text.sliced(from, to - from));
        if (decoder.hasError())
            fail(u"invalid UTF-8"_s);
    }

    QString parseString()
    {
        ++_pos; // opening quote
        QString out;
        qsizetype runStart = _pos;
        while (true) {
            if (_pos >= _text.size())
                fail(u"unterminated string"_s);
            const char c = _text[_pos];
            if (c == '"') {
                appendUtf8(out, runStart, _pos);
                ++_pos;
                return out;
            }
            // The cast matters where char is signed: bytes of multi-byte characters would be
            // negative there and be taken for control characters.
            if (static_cast<unsigned char>(c) < 0x20)
                fail(u"control character in string"_s);
            if (c != '\\') {
                ++_pos;
                continue;
            }
            appendUtf8(out, runStart, _pos);
            ++_pos;
            if (_pos >= _text.size())
                fail(u"unterminated escape"_s);
            const char e = _text[_pos++];
            switch (e) {
            case '"':
                out += u'"';
                break;
            case '\\':
                out += u'\\';
                break;
            case '/':
                out += u'/';
                break;
            case 'b':
                out += u'\b';
                break;
            case 'f':
                out += u'\f';
                break;
            case 'n':
                out += u'\n';
                break;
            case 'r':
                out += u'\r';
                break;
            case 't':
                out += u'\t';
                break;
            case 'u':
                // Each escape adds one UTF-16 unit, so a surrogate pair written as two escapes
                // forms one character in the string.
                out += QChar(char16_t(hex4()));
                break;
            default:
                fail(u"unknown escape"_s);
            }
            // The next run starts past the escape, whose own bytes must not be copied.
            runStart = _pos;
        }
    }

    QCborValue parseNumber()
    {
        const qsizetype start = _pos;
        const auto digits = [&] {
            const qsizetype from = _pos;
            while (_pos < _text.size() && _text[_pos] >= '0' && _text[_pos] <= '9')
                ++_pos;
            return _pos - from;
        };
        if (peek() == '-')
            ++_pos;
        // A leading zero stands alone, so "012" stops after the 0 and the caller refuses the rest.
        if (peek() == '0')
            ++_pos;
        else if (digits() == 0)
            fail(u"expected a value"_s);
        bool integral = true;
        if (peek() == '.') {
            ++_pos;
            integral = false;
            if (digits() == 0)
                fail(u"expected digits after '.'"_s);
        }
        if (peek() == 'e' || peek() == 'E') {
            ++_pos;
            integral = false;
            if (peek() == '+' || peek() == '-')
                ++_pos;
            if (digits() == 0)
                fail(u"expected exponent digits"_s);
        }
        const char *first = _text.data() + start;
        const char *last = _text.data() + _pos;
        // An integer too large for qint64 fails this conversion and falls through to the real one:
        // 9223372036854775808 is read as a double.
        if (integral) {
            qint64 value = 0;
            const auto [end, error] = std::from_chars(first, last, value);
            if (error == std::errc() && end == last)
                return QCborValue(value);
        }
        double real = 0;
        const auto [end, error] = std::from_chars(first, last, real);
        // A value beyond the range of double, such as 1e999, is refused and does not become
        // infinity.
        if (error != std::errc() || end != last)
            fail(u"number out of range"_s);
        return QCborValue(real);
    }

    QByteArrayView _text;
    qsizetype _pos = 0;
};

} // namespace

QCborValue JsonReader::parse(QByteArrayView json)
{
    return Parser(json).document();
}

} // namespace tovira
