// SPDX-License-Identifier: GPL-3.0-or-later
#include "PrintPageFixture.h"

namespace {

QByteArray inflate(const QByteArray& stream)
{
    QByteArray sized(4, '\0');
    qToBigEndian(quint32(stream.size() * 64 + 1024), sized.data());
    return qUncompress(sized + stream);
}

// Follows q, Q and cm through a content stream and gives the rectangle, in the PDF's
// own points (y up), of every XObject drawn with Do.
QList<QRectF> drawnRects(const QByteArray& content)
{
    QList<QRectF> rects;
    QList<QTransform> saved;
    QTransform ctm;
    QList<double> operands;
    for (const QByteArray& token : content.simplified().split(' ')) {
        bool isNumber = false;
        const double value = token.toDouble(&isNumber);
        if (isNumber) {
            operands << value;
            continue;
        }
        if (token == "q") {
            saved << ctm;
        } else if (token == "Q" && !saved.isEmpty()) {
            ctm = saved.takeLast();
        } else if (token == "cm" && operands.size() >= 6) {
            const auto m = operands.mid(operands.size() - 6);
            ctm = QTransform(m[0], m[1], m[2], m[3], m[4], m[5]) * ctm;
        } else if (token == "Do") {
            rects << ctm.mapRect(QRectF(0, 0, 1, 1));
        }
        if (!token.startsWith('/'))
            operands.clear();
    }
    return rects;
}

} // namespace

PdfContent readPdf(const QByteArray& document)
{
    PdfContent content;
    if (!document.startsWith("%PDF-"))
        return content;
    content.pages = 0;
    // Qt writes no object streams, so every dictionary is plain text; streams are
    // deflated.
    static const QRegularExpression object(QStringLiteral(R"(\d+ 0 obj\s*(<<.*?>>)\s*(stream\r?\n)?)"),
                                           QRegularExpression::DotMatchesEverythingOption);
    static const QRegularExpression page(QStringLiteral(R"(/Type\s*/Page(?![A-Za-z]))"));
    static const QRegularExpression mediaBox(
        QStringLiteral(R"(/MediaBox\s*\[\s*0\s+0\s+([\d.]+)\s+([\d.]+)\s*\])"));
    static const QRegularExpression image(QStringLiteral(R"(/Subtype\s*/Image(?![A-Za-z]))"));
    static const QRegularExpression width(QStringLiteral(R"(/Width\s+(\d+))"));
    static const QRegularExpression height(QStringLiteral(R"(/Height\s+(\d+))"));
    const QString text = QString::fromLatin1(document);
    QList<QRectF> drawn;
    for (auto it = object.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        const QString dictionary = match.captured(1);
        if (page.match(dictionary).hasMatch()) {
            ++content.pages;
            const QRegularExpressionMatch box = mediaBox.match(dictionary);
            content.mediaBox = QSizeF(box.captured(1).toDouble(), box.captured(2).toDouble());
        }
        if (image.match(dictionary).hasMatch()) {
            content.images << QSize(width.match(dictionary).captured(1).toInt(),
                                    height.match(dictionary).captured(1).toInt());
        } else if (match.hasCaptured(2)) {
            const qsizetype begin = match.capturedEnd();
            const QByteArray stream = document.mid(begin, document.indexOf("endstream", begin) - begin);
            drawn << drawnRects(inflate(stream));
        }
    }
    for (const QRectF& r : drawn)
        content.drawn << QRectF(r.x(), content.mediaBox.height() - r.bottom(), r.width(), r.height());
    return content;
}

QString describe(const QList<QRectF>& rects)
{
    QStringList parts;
    for (const QRectF& r : rects)
        parts << QStringLiteral("(%1, %2) %3 x %4").arg(r.x()).arg(r.y()).arg(r.width()).arg(r.height());
    return parts.join(QStringLiteral("; "));
}

void expectPictureOnPage(const PdfContent& page, QSize picture, const PageOfQueue& queue)
{
    EXPECT_EQ(page.pages, 1);
    EXPECT_EQ(page.images, QList<QSize>{picture});
    EXPECT_NEAR(page.mediaBox.width(), queue.pagePt.width(), 1.0);
    EXPECT_NEAR(page.mediaBox.height(), queue.pagePt.height(), 1.0);
    ASSERT_EQ(page.drawn.size(), 1) << describe(page.drawn).toStdString();
    const QRectF& drawn = page.drawn.first();
    EXPECT_NEAR(drawn.x(), queue.originPt.x(), 1.0) << describe(page.drawn).toStdString();
    EXPECT_NEAR(drawn.y(), queue.originPt.y(), 1.0) << describe(page.drawn).toStdString();
    EXPECT_NEAR(drawn.width(), picture.width() * 72.0 / queue.dpiX, 0.01)
        << describe(page.drawn).toStdString();
    EXPECT_NEAR(drawn.height(), picture.height() * 72.0 / queue.dpiY, 0.01)
        << describe(page.drawn).toStdString();
}

QStringList directoryOrder(const QString& path)
{
    QStringList names;
    DIR* dir = opendir(QFile::encodeName(path).constData());
    if (!dir)
        return names;
    while (const dirent* entry = readdir(dir))
        names << QFile::decodeName(entry->d_name);
    closedir(dir);
    return names;
}

void writeBitmap(const QString& path, QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    picture.fill(Qt::darkCyan);
    ASSERT_TRUE(picture.save(path, "BMP"));
}

void writeNonsense(const QString& path)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("BM\x10\x00\x00\x00garbage, not a bitmap");
}
