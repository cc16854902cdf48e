#pragma once

#include <QTranslator>

// Qt's own texts in Indonesian: the buttons of message boxes and dialogs, the
// context menus of text fields and the file dialog. Qt ships no Indonesian
// translation, so the few texts a user of this program can meet are given
// here, in one place. Installed once on the application.
class IndonesianQtTexts final : public QTranslator
{
    Q_OBJECT
public:
    using QTranslator::QTranslator;

    // Matched on the source text alone: the same word reads the same in every dialog.
    QString translate(const char* context, const char* sourceText, const char* disambiguation = nullptr,
                      int n = -1) const override;
    bool isEmpty() const override { return false; }
};
