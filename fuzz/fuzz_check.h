#pragma once

#include <QByteArray>
#include <QString>

#include <cstdio>
#include <cstdlib>

// A property a fuzz target found broken: libFuzzer keeps the input that broke it as crash-*,
// and the message says which property it was and on what (bytes outside printable ASCII as
// \xHH, so that a "%" in the detail is one the input had).
[[noreturn]] inline void fuzzFail(const char *what, const QByteArray &detail = {})
{
    std::fprintf(stderr, "property broken: %s\n", what);
    for (const char c : detail) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f && byte != '\\')
            std::fputc(byte, stderr);
        else
            std::fprintf(stderr, "\\x%02x", byte);
    }
    std::fputc('\n', stderr);
    std::abort();
}

inline void fuzzCheck(bool holds, const char *what, const QByteArray &detail = {})
{
    if (!holds)
        fuzzFail(what, detail);
}

inline void fuzzCheck(bool holds, const char *what, const QString &detail)
{
    if (!holds)
        fuzzFail(what, detail.toUtf8());
}
