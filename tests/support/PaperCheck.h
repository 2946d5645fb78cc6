#pragma once

// Checks a prepared report as it stands on paper: written to PDF as the preview writes it and read
// back with its characters and their boxes.

#include "kit/report/PageRenderer.h"
#include "kit/report/ReportEngine.h"
#include "kit/report/ReportOutput.h"

#include <QDir>
#include <QHash>
#include <QPdfDocument>
#include <QPdfSelection>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <vector>

struct Glyph {
    QChar Character;
    QRectF Box; // points, from the page's top left corner
};

// The characters of a PDF page in the order they were written, spaces (which the reader also
// makes up between texts) left out, without their boxes: the reader gives a box per call, and each
// call reads the page again, so a check asks for the box of a run of characters at once (the run's
// box is the union of its characters' boxes).
struct PageCharacters {
    QString Characters;
    std::vector<int> Places; // each character's place in the page's whole text
};

inline PageCharacters CharactersOf(QPdfDocument& pdf, int page) {
    PageCharacters chars;
    const QString all = pdf.getAllText(page).text();
    for (int i = 0; i < all.size(); ++i) {
        if (all[i].isSpace() || all[i].category() == QChar::Other_Control)
            continue;
        chars.Characters += all[i];
        chars.Places.push_back(i);
    }
    return chars;
}

// The same characters each with its own box.
inline std::vector<Glyph> GlyphsOf(QPdfDocument& pdf, int page) {
    const PageCharacters chars = CharactersOf(pdf, page);
    std::vector<Glyph> glyphs;
    for (size_t i = 0; i < chars.Places.size(); ++i) {
        const QPdfSelection one = pdf.getSelectionAtIndex(page, chars.Places[i], 1);
        const QChar written = chars.Characters[static_cast<qsizetype>(i)];
        glyphs.push_back(Glyph{one.text().isEmpty() ? written : one.text().at(0), one.boundingRectangle()});
    }
    return glyphs;
}

inline QString Describe(const QRectF& r) {
    return QStringLiteral("(%1,%2 %3x%4)")
        .arg(r.x(), 0, 'f', 1)
        .arg(r.y(), 0, 'f', 1)
        .arg(r.width(), 0, 'f', 1)
        .arg(r.height(), 0, 'f', 1);
}

// Writes the prepared report to PDF as the preview's PDF button does and checks that every text
// is there whole and all of its characters lie inside the text's cell. With KESTREL_SHOTS set,
// the PDF and a picture of each page are left there.
inline void CheckWholeOnPaper(const PreparedReport& report, const QString& name) {
    QTemporaryDir dir;
    const QString shots = qEnvironmentVariable("KESTREL_SHOTS");
    const QString folder = shots.isEmpty() ? dir.path() : shots;
    const QString path = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    QString error;
    QVERIFY2(WriteReportPdf(report, path, &error), qPrintable(error));
    QPdfDocument pdf;
    QCOMPARE(pdf.load(path), QPdfDocument::Error::None);
    QCOMPARE(pdf.pageCount(), report.PageCount());
    const double pointsPerMm = 72.0 / 25.4;
    const double tolerance = 0.25; // points: rounding of the boxes the reader reports
    for (int page = 0; page < report.PageCount(); ++page) {
        if (!shots.isEmpty()) {
            const QSizeF size = pdf.pagePointSize(page) * 2;
            pdf.render(page, size.toSize())
                .save(QDir(shots).filePath(QStringLiteral("%1_page%2.png").arg(name).arg(page + 1)));
        }
        const PageCharacters chars = CharactersOf(pdf, page);
        const size_t count = chars.Places.size();
        // The box of the characters start .. start + length - 1, read once.
        QHash<qint64, QRectF> boxes;
        auto runBox = [&](size_t start, size_t length) {
            const qint64 key = static_cast<qint64>(start) << 32 | static_cast<qint64>(length);
            if (!boxes.contains(key)) {
                const int first = chars.Places[start];
                const int last = chars.Places[start + length - 1];
                boxes.insert(key, pdf.getSelectionAtIndex(page, first, last - first + 1).boundingRectangle());
            }
            return boxes.value(key);
        };
        // The reader orders texts on one line by their place, so each text is looked for as a run
        // of characters, not taken by another text, that reaches into its cell; of several such
        // runs, the one nearest the cell.
        std::vector<bool> taken(count, false);
        for (const PageRenderer::PageText& text : PageRenderer::Texts(report, page)) {
            const QRectF mm = text.PaperMm;
            const QRectF cell(mm.x() * pointsPerMm, mm.y() * pointsPerMm, mm.width() * pointsPerMm,
                              mm.height() * pointsPerMm);
            QString wanted = text.Text;
            wanted.removeIf([](QChar c) { return c.isSpace(); });
            if (wanted.isEmpty())
                continue;
            const size_t length = static_cast<size_t>(wanted.size());
            size_t best = count;
            double bestDistance = 0;
            QRectF bestRun;
            for (size_t start = 0; start + length <= count; ++start) {
                bool matches = true;
                for (size_t i = 0; i < length && matches; ++i)
                    matches = !taken[start + i] && chars.Characters[static_cast<qsizetype>(start + i)] ==
                                                       wanted[static_cast<qsizetype>(i)];
                if (!matches)
                    continue;
                const QRectF run = runBox(start, length);
                if (!run.intersects(cell))
                    continue;
                const QPointF apart = run.center() - cell.center();
                const double distance = QPointF::dotProduct(apart, apart);
                if (best == count || distance < bestDistance) {
                    best = start;
                    bestDistance = distance;
                    bestRun = run;
                }
            }
            QVERIFY2(best < count,
                     qPrintable(QStringLiteral("“%1” is not written whole in its cell %2 on page %3")
                                    .arg(text.Text, Describe(cell))
                                    .arg(page + 1)));
            std::fill(taken.begin() + static_cast<std::ptrdiff_t>(best),
                      taken.begin() + static_cast<std::ptrdiff_t>(best + length), true);
            // The run's box holds every character's box: inside the cell, all of them are.
            QVERIFY2(cell.adjusted(-tolerance, -tolerance, tolerance, tolerance).contains(bestRun),
                     qPrintable(QStringLiteral("“%1” on page %2: its characters %3 reach outside its cell %4")
                                    .arg(text.Text)
                                    .arg(page + 1)
                                    .arg(Describe(bestRun), Describe(cell))));
        }
        // Nothing else is written on the page.
        QCOMPARE(std::count(taken.begin(), taken.end(), false), 0);
    }
}
