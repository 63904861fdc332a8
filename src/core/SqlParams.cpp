#include "SqlParams.h"

namespace {
bool isNameChar(QChar c) {
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}
} // namespace

PositionalSql toPositional(const QString& text) {
    PositionalSql out;
    out.sql.reserve(text.size());
    const qsizetype n = text.size();
    qsizetype i = 0;
    while (i < n) {
        const QChar c = text[i];
        if (c == u'\'' || c == u'"') {
            // Literal or quoted identifier; a doubled quote stays inside.
            qsizetype j = i + 1;
            while (j < n) {
                if (text[j] == c) {
                    if (j + 1 < n && text[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            const qsizetype end = qMin(j + 1, n);
            out.sql += text.mid(i, end - i);
            i = end;
        } else if (c == u'-' && i + 1 < n && text[i + 1] == u'-') {
            qsizetype j = text.indexOf(u'\n', i);
            if (j < 0)
                j = n;
            out.sql += text.mid(i, j - i);
            i = j;
        } else if (c == u'/' && i + 1 < n && text[i + 1] == u'*') {
            qsizetype j = text.indexOf(QStringLiteral("*/"), i + 2);
            j = j < 0 ? n : j + 2;
            out.sql += text.mid(i, j - i);
            i = j;
        } else if (c == u':' && i + 1 < n && isNameChar(text[i + 1])) {
            qsizetype j = i + 1;
            while (j < n && isNameChar(text[j]))
                ++j;
            out.names << text.mid(i + 1, j - i - 1);
            out.sql += u'?';
            i = j;
        } else {
            out.sql += c;
            ++i;
        }
    }
    return out;
}

Params::Params(std::initializer_list<std::pair<QString, QVariant>> values) {
    for (const auto& [name, value] : values)
        set(name, value);
}

void Params::set(const QString& name, const QVariant& value) {
    const QString k = key(name);
    // Values set again in the order they were first set are found at the next place at once.
    if (m_next < m_items.size() && m_items[m_next].first == k) {
        m_items[m_next++].second = value;
        return;
    }
    for (size_t i = 0; i < m_items.size(); ++i) {
        if (m_items[i].first == k) {
            m_items[i].second = value;
            m_next = i + 1;
            return;
        }
    }
    m_items.emplace_back(k, value);
    m_next = m_items.size();
}

QVariant Params::value(const QString& name) const {
    return valueOfKey(key(name));
}

QVariant Params::valueOfKey(const QString& normalized) const {
    for (const auto& item : m_items)
        if (item.first == normalized)
            return item.second;
    return {};
}

QVariant Params::valueOfKey(const QString& normalized, int& hint) const {
    if (hint >= 0 && hint < int(m_items.size()) && m_items[size_t(hint)].first == normalized)
        return m_items[size_t(hint)].second;
    for (size_t i = 0; i < m_items.size(); ++i)
        if (m_items[i].first == normalized) {
            hint = int(i);
            return m_items[i].second;
        }
    hint = -1;
    return {};
}

bool Params::contains(const QString& name) const {
    const QString k = key(name);
    for (const auto& item : m_items)
        if (item.first == k)
            return true;
    return false;
}
