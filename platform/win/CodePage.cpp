#include "CodePage.h"

#include <QStringDecoder>
#include <QStringEncoder>

namespace win {

QString AnsiToQString(std::string_view ansi)
{
    QStringDecoder decoder(AnsiCodePage);
    return decoder.decode(QByteArrayView(ansi.data(), qsizetype(ansi.size())));
}

std::string AnsiToUtf8(std::string_view ansi)
{
    return AnsiToQString(ansi).toStdString();
}

std::string QStringToAnsi(const QString& text, bool* lossy)
{
    QStringEncoder encoder(AnsiCodePage, QStringConverter::Flag::Stateless);
    std::string out;
    out.reserve(size_t(text.size()));
    bool lost = false;
    // Encode character by character so an unmappable one can be told and replaced.
    for (qsizetype i = 0; i < text.size();) {
        qsizetype n = (text[i].isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        QByteArray bytes = encoder.encode(QStringView(text).mid(i, n));
        // ICU answers some characters with its substitute byte instead of an error
        bool substituted = bytes == "\x1a" && text[i] != QChar(0x1a);
        if (encoder.hasError() || bytes.isEmpty() || substituted) {
            encoder = QStringEncoder(AnsiCodePage, QStringConverter::Flag::Stateless);  // an error sticks
            out.push_back('?');
            lost = true;
        } else {
            out.append(bytes.constData(), size_t(bytes.size()));
        }
        i += n;
    }
    if (lossy) *lossy = lost;
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8, bool* lossy)
{
    return QStringToAnsi(QString::fromUtf8(utf8.data(), qsizetype(utf8.size())), lossy);
}

}  // namespace win
