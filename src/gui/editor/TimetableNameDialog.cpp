/*
 * Builds the timetable name dialog in two shapes, new and rename, from one private constructor
 * that makes the name field and the two commands and wires them. Each factory adds its own widgets
 * and grid; forNew adds a choice between an empty start and a copy, and its drop-down is enabled
 * only while the copy option is checked. On save, accept passes the typed name and copyOf to the
 * caller's action and closes only when the action returns true. The dialog deletes itself once it
 * is done, so a caller must not keep the pointer afterwards.
 */
#include "TimetableNameDialog.h"

#include "EditorSupport.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

TimetableNameDialog::TimetableNameDialog(const QString& title, Action action, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_action(std::move(action)), m_name(new QLineEdit(this)),
      m_save(EditorSupport::button(QStringLiteral("&Simpan"), QStringLiteral("cmdSimpanNama"), this)),
      m_cancel(EditorSupport::button(QStringLiteral("&Batal"), QStringLiteral("cmdBatalNama"), this))
{
    setObjectName(QStringLiteral("dlgNamaJadwal"));
    setWindowTitle(title);
    // Freed by Qt when the dialog finishes, whether saved or cancelled; the callers in
    // TimetableSelector only open it and keep no pointer.
    setAttribute(Qt::WA_DeleteOnClose);
    m_name->setObjectName(QStringLiteral("txtNamaJadwal"));
    // Names are stored in capitals: typed letters show as they will be kept.
    connect(m_name, &QLineEdit::textEdited, this, [this](const QString& text) {
        // Returns when the text is already in capitals, so setText runs only on a real change;
        // setText does not emit textEdited, so this handler does not run itself again.
        const QString upper = text.toUpper();
        if (upper == text)
            return;
        // setText moves the cursor to the end, so the position is kept: typing b between A and C
        // gives AbC, which is rewritten to ABC with the cursor still after the B.
        const int cursor = m_name->cursorPosition();
        m_name->setText(upper);
        m_name->setCursorPosition(cursor);
    });
    // Default, so Enter in the name field saves.
    m_save->setDefault(true);
    // accept is overridden, so a click runs the caller's action before anything closes.
    connect(m_save, &QPushButton::clicked, this, &TimetableNameDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &TimetableNameDialog::reject);
}

TimetableNameDialog* TimetableNameDialog::forNew(const QStringList& copies, Action action, QWidget* parent)
{
    auto* dialog = new TimetableNameDialog(QStringLiteral("Jadwal Baru"), std::move(action), parent);
    dialog->m_empty = new QRadioButton(QStringLiteral("Kosong"), dialog);
    dialog->m_empty->setObjectName(QStringLiteral("optKosong"));
    dialog->m_copy = new QRadioButton(QStringLiteral("Salinan dari"), dialog);
    dialog->m_copy->setObjectName(QStringLiteral("optSalin"));
    dialog->m_copySource = EditorSupport::dropDown(QStringLiteral("cboSalinDari"), dialog);
    dialog->m_copySource->addItems(copies);
    // Kosong starts checked, so copyOf stays empty unless the user picks Salinan dari.
    dialog->m_empty->setChecked(true);
    dialog->m_copySource->setEnabled(false);
    // toggled fires on check and on uncheck, so the drop-down follows the copy option both ways;
    // checking Kosong unchecks the other radio button, which shares its parent, and that disables
    // the drop-down again.
    connect(dialog->m_copy, &QRadioButton::toggled, dialog->m_copySource, &QComboBox::setEnabled);

    auto* grid = new QGridLayout(dialog);
    grid->addWidget(new QLabel(QStringLiteral("Nama jadwal"), dialog), 0, 0);
    grid->addWidget(dialog->m_name, 0, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Isi"), dialog), 1, 0);
    grid->addWidget(dialog->m_empty, 1, 1, 1, 2);
    grid->addWidget(dialog->m_copy, 2, 1);
    grid->addWidget(dialog->m_copySource, 2, 2);
    auto* commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(dialog->m_save);
    commands->addWidget(dialog->m_cancel);
    grid->addLayout(commands, 3, 0, 1, 3);
    return dialog;
}

TimetableNameDialog* TimetableNameDialog::forRename(const QString& current, Action action, QWidget* parent)
{
    auto* dialog = new TimetableNameDialog(QStringLiteral("Ganti Nama Jadwal"), std::move(action), parent);
    // Filled with the current name and fully selected, so typing replaces it.
    dialog->m_name->setText(current);
    dialog->m_name->selectAll();

    auto* grid = new QGridLayout(dialog);
    grid->addWidget(new QLabel(QStringLiteral("Nama baru untuk jadwal ") + current, dialog), 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Nama jadwal"), dialog), 1, 0);
    grid->addWidget(dialog->m_name, 1, 1);
    auto* commands = new QHBoxLayout;
    commands->addStretch();
    commands->addWidget(dialog->m_save);
    commands->addWidget(dialog->m_cancel);
    grid->addLayout(commands, 2, 0, 1, 2);
    return dialog;
}

QString TimetableNameDialog::copyOf() const
{
    // m_copy exists only in the new dialog, so a rename always gives an empty copyOf.
    if (!m_copy || !m_copy->isChecked())
        return {};
    return m_copySource->currentText();
}

void TimetableNameDialog::accept()
{
    // A false answer means the action has already told the user why; the dialog stays open with
    // the typed name and focus returns to the field.
    if (!m_action(m_name->text(), copyOf())) {
        m_name->setFocus(Qt::OtherFocusReason);
        return;
    }
    QDialog::accept();
}
