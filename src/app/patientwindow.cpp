/*
 * Builds the modal "Dados do Paciente" dialog with two tabs, patient data and report, and binds
 * each control, found by object name, to a `PatientForm`. `wireTexts` ties each `ExamField`
 * control to its `ExamWindowTexts` member through a member pointer, so user edits are written into
 * the form's texts. `showTexts` and `showTicks` copy the texts and phrase ticks back into the
 * widgets. While they do, `m_showing` stops the widgets' change signals from writing back. The
 * form's `textsChanged`, `reportChanged` and `controlsChanged` signals trigger these refreshes,
 * and `applyControls` enables, disables and shows controls from the form's `Controls`. Number
 * fields pass through `eventFilter`, which filters their keystrokes and reports focus leaving
 * them.
 */
#include "app/patientwindow.h"

#include "app/core/patientform.h"
#include "platform/clock.h"
#include "platform/timer.h"
#include "storage/clinicalvalues.h"
#include "storage/examdata.h"
#include "storage/examfield.h"
#include "storage/examwindowtexts.h"
#include "storage/reportphrases.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace quorvex {

namespace {

// The identification, changed only in the patient registration window.
constexpr std::array<const char*, 7> kAlwaysDisabled = {"Edit01", "Edit02", "sEdit1", "sEdit2",
                                                        "Edit08", "dtEdit", "Edit19"};
// The clinical fields that setClinicalEditing opens and closes.
constexpr std::array<const char*, 13> kClinicalFields = {"Edit03", "Edit04", "Edit05", "Edit06", "Edit07",
                                                         "Edit09", "Edit10", "Edit11", "Edit12", "sComboBox1",
                                                         "Edit17", "Edit18", "Memo1"};
// Room for three digits.
constexpr int kNumberFieldWidth = 64;
// A date picker at its minimum shows no date: an exam without a date of birth.
const QDate kNoDate(1900, 1, 1);

// The report keeps its lines as the stored text does (carriage return and line feed); the editor
// shows plain line feeds.
QString shownLines(const QString& text)
{
    // Example: "a\r\nb" is shown as "a\nb"; `storedLines` turns it back into "a\r\nb".
    QString t = text;
    return t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
}

QString storedLines(const QString& text)
{
    QString t = text;
    return t.replace(QLatin1Char('\n'), QLatin1String("\r\n"));
}

QLineEdit* lineEdit(QWidget* parent, const char* name, int maxLength)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    // A length of 0 or less leaves Qt's default limit. `capacityOf` returns 0 for controls with no
    // `ExamField`, so those fields get no limit of their own.
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QComboBox* comboBox(QWidget* parent, const char* name, const QStringList& items)
{
    auto* c = new QComboBox(parent);
    c->setObjectName(QString::fromLatin1(name));
    // The combo is editable so that `showTexts` can set any text with `setEditText`. `NoInsert`
    // keeps typed text from becoming a new item.
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->addItems(items);
    return c;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}

QLabel* caption(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

int capacityOf(const char* control)
{
    // The capacity of the first `ExamField` whose control name matches, or 0 when none matches.
    for (const ExamField& f : ExamField::all()) {
        if (f.control && qstrcmp(f.control, control) == 0)
            return f.capacity;
    }
    return 0;
}

} // namespace

PatientWindow::PatientWindow(PatientForm& form, Clock& clock, QWidget* mainWindow)
    : QDialog(nullptr, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowStaysOnTopHint),
      m_form(form), m_main(mainWindow), m_tmpStatus(clock.createTimer())
{
    setObjectName(QStringLiteral("TForm2"));
    setWindowTitle(QStringLiteral("Dados do Paciente"));
    setModal(true);
    resize(kWidth, kHeight);

    m_pages = new QTabWidget(this);
    m_pages->setObjectName(QStringLiteral("PageControl1"));
    m_pages->addTab(buildDataPage(), QStringLiteral("Dados do Paciente"));
    m_pages->addTab(buildReportPage(), QStringLiteral("Laudos"));

    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("lblStatus"));
    QFont big = m_status->font();
    big.setPixelSize(22);
    big.setBold(true);
    m_status->setFont(big);
    m_status->setStyleSheet(QStringLiteral("color: #c0141c;"));
    m_status->hide();
    m_tmpStatus->setSingleShot(true);
    m_tmpStatus->setInterval(kStatusMs);
    // A single shot hides the status `kStatusMs` after the latest `showStatus`, which restarts the
    // timer each time.
    m_tmpStatus->setCallback([this] { m_status->hide(); });

    auto* back = button(this, "sBitBtn5", QStringLiteral("Voltar para o Banco de dados"));
    m_save = button(this, "sBitBtn1", QStringLiteral("Salva Dados"));
    auto* ecg = button(this, "cmdOK", QStringLiteral("ECG"));
    connect(back, &QPushButton::clicked, this, &PatientWindow::backClicked);
    connect(m_save, &QPushButton::clicked, this, &PatientWindow::saveClicked);
    connect(ecg, &QPushButton::clicked, this, &PatientWindow::ecgClicked);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_status);
    buttons->addStretch(1);
    buttons->addWidget(back);
    buttons->addWidget(m_save);
    buttons->addWidget(ecg);
    auto* column = new QVBoxLayout(this);
    column->addWidget(m_pages, 1);
    column->addLayout(buttons);

    // The window's first texts where nothing has been shown yet.
    ExamWindowTexts& texts = m_form.texts();
    // These defaults are written into the form's texts before `showTexts`, so the first display
    // shows them. The date of birth starts at today's date.
    if (texts.Edit08.isEmpty())
        texts.Edit08 = QStringLiteral("Masc.");
    if (texts.sComboBox1.isEmpty())
        texts.sComboBox1 = QString::fromUtf8(kAgeUnits[0]);
    if (texts.dtEdit.isEmpty())
        texts.dtEdit = shortDateText(clock.now().date());

    // Both pages must already be built, because `wireTexts`, `showTexts` and `applyControls` look
    // controls up by object name with `findChild`.
    wireTexts();
    connect(&m_form, &PatientForm::textsChanged, this, &PatientWindow::showTexts);
    connect(&m_form, &PatientForm::reportChanged, this, &PatientWindow::showTexts);
    connect(&m_form, &PatientForm::controlsChanged, this, &PatientWindow::applyControls);
    showTexts();
    applyControls();
}

PatientWindow::~PatientWindow() = default;

QWidget* PatientWindow::buildDataPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TabPaciente"));
    auto* grid = new QGridLayout(page);
    // The caption goes in `column` and the control in the next column, spanning `span` columns.
    const auto place = [&](const QString& text, QWidget* w, int row, int column, int span = 1) {
        grid->addWidget(caption(text, page), row, column);
        grid->addWidget(w, row, column + 1, 1, span);
    };
    place(QStringLiteral("Nome :"), lineEdit(page, "Edit01", 50), 0, 0, 3);
    place(QStringLiteral("Exame:"), lineEdit(page, "Edit02", capacityOf("Edit02")), 0, 4);
    place(QStringLiteral("Endereço :"), lineEdit(page, "sEdit1", 50), 1, 0, 3);
    place(QStringLiteral("CPF:"), lineEdit(page, "sEdit2", capacityOf("sEdit2")), 1, 4);
    place(QStringLiteral("Sexo:"),
          comboBox(page, "Edit08", {QStringLiteral("Masc."), QStringLiteral("Fem.")}), 2, 0);
    auto* birth = new QDateEdit(page);
    birth->setObjectName(QStringLiteral("dtEdit"));
    birth->setDisplayFormat(QString::fromLatin1(kShortDateFormat));
    birth->setCalendarPopup(true);
    // At the minimum date the picker shows the special value text, a blank. `showTexts` sets this
    // date when the stored text does not parse.
    birth->setMinimumDate(kNoDate);
    birth->setSpecialValueText(QStringLiteral(" "));
    place(QStringLiteral("Data Nascimento :"), birth, 2, 2);
    m_age = lineEdit(page, "Edit03", kNumberFieldLength);
    m_age->setFixedWidth(kNumberFieldWidth);
    auto* ageRow = new QHBoxLayout;
    ageRow->addWidget(m_age);
    QStringList units;
    for (const char* u : kAgeUnits)
        units << QString::fromUtf8(u);
    ageRow->addWidget(comboBox(page, "sComboBox1", units));
    grid->addWidget(caption(QStringLiteral("Idade:"), page), 2, 4);
    grid->addLayout(ageRow, 2, 5);

    // The number fields, three digits each, in two groups; the pressures right-aligned.
    const struct
    {
        const char* name;
        const char* label;
        int group;
    } numbers[] = {
        {"Edit06", "Peso(kg):", 0},
        {"Edit07", "Altura(cm):", 0},
        {"Edit19", "IMC(kg/m²):", 0},
        {"Edit09", "P.A. Sistólica   (mmHg) :", 0},
        {"Edit10", "P.A. Diastólica (mmHg):", 0},
        {"Edit04", "C.T:", 1},
        {"Edit11", "C.H.D.L.:", 1},
        {"Edit05", "C.L.D.L.:", 1},
        {"Edit12", "Triglicérides (mg/dL):", 1},
        {"Edit18", "Glicemia(mg/dL):", 1},
    };
    QGroupBox* groups[] = {new QGroupBox(QStringLiteral("Medidas"), page),
                           new QGroupBox(QStringLiteral("Exames laboratoriais"), page)};
    QFormLayout* forms[] = {new QFormLayout(groups[0]), new QFormLayout(groups[1])};
    for (const auto& n : numbers) {
        const QLatin1String name(n.name);
        // The body-mass index is computed, not typed.
        QLineEdit* e =
            lineEdit(page, n.name, name == QLatin1String("Edit19") ? capacityOf(n.name) : kNumberFieldLength);
        e->setFixedWidth(kNumberFieldWidth);
        if (name == QLatin1String("Edit09") || name == QLatin1String("Edit10"))
            e->setAlignment(Qt::AlignRight);
        forms[n.group]->addRow(QString::fromUtf8(n.label), e);
    }
    auto* values = new QHBoxLayout;
    values->addWidget(groups[0]);
    values->addWidget(groups[1]);
    values->addStretch(1);
    grid->addLayout(values, 3, 0, 1, 6);
    place(QStringLiteral("Medicamento :"), lineEdit(page, "Edit17", capacityOf("Edit17")), 4, 0, 5);
    auto* clinical = new QPlainTextEdit(page);
    clinical->setObjectName(QStringLiteral("Memo1"));
    grid->addWidget(new QLabel(QStringLiteral("Dados Clinicos:"), page), 5, 0, 1, 6);
    grid->addWidget(clinical, 6, 0, 1, 6);
    grid->setRowStretch(6, 1);
    grid->setColumnStretch(1, 2);
    grid->setColumnStretch(3, 1);
    grid->setColumnStretch(5, 1);

    // Set by the patient registry for a new exam; never shown.
    m_newExam = new QCheckBox(page);
    m_newExam->setObjectName(QStringLiteral("ckbNovoExame"));
    m_newExam->hide();
    // `showTexts` sets this box with `m_showing` on, so only other toggles reach the form.
    connect(m_newExam, &QCheckBox::toggled, &m_form, [this](bool on) {
        if (!m_showing)
            m_form.setNewExam(on);
    });
    return page;
}

QWidget* PatientWindow::buildReportPage()
{
    auto* page = new QWidget(m_pages);
    page->setObjectName(QStringLiteral("TabLaudo"));
    auto* column = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Laudo :"), page));
    top->addStretch(1);
    m_clear = button(page, "sBitBtn3", QStringLiteral("Limpa Laudo"));
    top->addWidget(m_clear);
    // A hidden second button; its click unticks the phrases through the form.
    auto* untick = button(page, "sBitBtn2", QStringLiteral("Limpa Laudo"));
    untick->hide();
    column->addLayout(top);

    m_phrases = new QListWidget(page);
    m_phrases->setObjectName(QStringLiteral("sCheckListBox1"));
    // One checkable item per phrase, in order, so an item's row is the phrase index passed to
    // `tickPhrase`.
    for (const QString& phrase : ReportPhrases::all()) {
        auto* item = new QListWidgetItem(phrase, m_phrases);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        item->setCheckState(Qt::Unchecked);
    }
    column->addWidget(m_phrases, 3);

    m_report = new QPlainTextEdit(page);
    m_report->setObjectName(QStringLiteral("Memo2"));
    QFont bold = m_report->font();
    bold.setBold(true);
    m_report->setFont(bold);
    column->addWidget(m_report, 2);

    auto* physicians = new QGridLayout;
    const auto place = [&](const QString& text, const char* name, int row, int col) {
        physicians->addWidget(caption(text, page), row, col);
        physicians->addWidget(lineEdit(page, name, capacityOf(name)), row, col + 1);
    };
    place(QStringLiteral("Médico solicitante: "), "txtMedico", 0, 0);
    place(QStringLiteral("CRM:"), "txtCRMSolicit", 0, 2);
    place(QStringLiteral("Médico: "), "txtMedLaudo", 1, 0);
    place(QStringLiteral("CRM:"), "txtCRM", 1, 2);
    physicians->setColumnStretch(1, 3);
    physicians->setColumnStretch(3, 1);
    column->addLayout(physicians);

    connect(m_clear, &QPushButton::clicked, &m_form, &PatientForm::clearReport);
    connect(untick, &QPushButton::clicked, &m_form, &PatientForm::untickPhrases);
    // The phrase concerned is the one the user ticked or unticked.
    connect(m_phrases, &QListWidget::itemChanged, this, [this](QListWidgetItem* item) {
        // `setCheckState` in `showTicks` also emits `itemChanged`; `m_showing` keeps that from
        // echoing back into the form.
        if (m_showing)
            return;
        m_form.tickPhrase(m_phrases->row(item), item->checkState() == Qt::Checked);
    });
    return page;
}

void PatientWindow::wireTexts()
{
    ExamWindowTexts& texts = m_form.texts();
    for (const ExamField& f : ExamField::all()) {
        // Fields with no control, or with no text member, are left out of the binding.
        if (!f.control || !f.controlText)
            continue;
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(f.control));
        QString ExamWindowTexts::*text = f.controlText;
        // The lambda holds the member pointer by value and the form's texts by reference, so each
        // edit lands directly in that text of the form.
        const auto write = [this, &texts, text](const QString& value) {
            if (!m_showing)
                texts.*text = value;
        };
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            // `textEdited` fires only on user edits. The combo, date and memo signals also fire on
            // programmatic changes, which the `m_showing` check in `write` filters out.
            connect(e, &QLineEdit::textEdited, this, write);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            connect(c, &QComboBox::currentTextChanged, this, write);
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            // Dates are stored in the short date text format.
            connect(d, &QDateEdit::dateChanged, this, [write](QDate date) { write(shortDateText(date)); });
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            // The memo's text is stored with carriage return and line feed pairs.
            connect(m, &QPlainTextEdit::textChanged, this,
                    [m, write] { write(storedLines(m->toPlainText())); });
        }
    }
    // The number fields get this window as their event filter; see `eventFilter`.
    for (const PatientForm::NumberField& f : PatientForm::numberFields())
        findChild<QLineEdit*>(QString::fromLatin1(f.control))->installEventFilter(this);
}

void PatientWindow::showTexts()
{
    // The flag stays on for the whole loop, so the change signals raised by `setText`,
    // `setEditText`, `setDate` and `setPlainText` are not written back.
    m_showing = true;
    const ExamWindowTexts& texts = m_form.texts();
    for (const ExamField& f : ExamField::all()) {
        if (!f.control || !f.controlText)
            continue;
        QWidget* w = findChild<QWidget*>(QString::fromLatin1(f.control));
        const QString& value = texts.*f.controlText;
        // Only what changed, so that the cursor stays where the user is typing.
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            if (e->text() != value)
                e->setText(value);
        } else if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (c->currentText() != value)
                c->setEditText(value);
        } else if (auto* d = qobject_cast<QDateEdit*>(w)) {
            const QDate date = dateFromShortText(value);
            // Text that is not a valid date, such as an empty string, shows the blank minimum
            // date.
            d->setDate(date.isValid() ? date : kNoDate);
        } else if (auto* m = qobject_cast<QPlainTextEdit*>(w)) {
            if (m->toPlainText() != shownLines(value))
                m->setPlainText(shownLines(value));
        }
    }
    m_newExam->setChecked(m_form.isNewExam());
    // The flag is cleared before `showTicks`, which sets and clears it on its own.
    m_showing = false;
    showTicks();
}

void PatientWindow::showTicks()
{
    m_showing = true;
    const std::span<const bool> ticked = m_form.ticked();
    // Only as many rows as both the list and the form's ticks have. A list of 10 phrases with 8
    // ticks updates rows 0 to 7.
    for (int i = 0; i < m_phrases->count() && i < int(ticked.size()); ++i) {
        const Qt::CheckState state = ticked[std::size_t(i)] ? Qt::Checked : Qt::Unchecked;
        QListWidgetItem* item = m_phrases->item(i);
        if (item->checkState() != state)
            item->setCheckState(state);
    }
    m_showing = false;
}

void PatientWindow::applyControls()
{
    const PatientForm::Controls& c = m_form.controls();
    for (const char* name : kAlwaysDisabled)
        findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(false);
    for (const char* name : kClinicalFields)
        findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(c.clinicalFields);
    m_clear->setEnabled(c.clearButton);
    m_phrases->setEnabled(c.phrases);
    m_report->setEnabled(c.phrases);
    for (const char* name : {"txtMedico", "txtCRMSolicit"})
        findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(c.requesting);
    for (const char* name : {"txtMedLaudo", "txtCRM"})
        findChild<QWidget*>(QString::fromLatin1(name))->setEnabled(c.reporting);
    m_save->setEnabled(c.saveButton);
    // Without the save button's permission, the button is both disabled and hidden.
    m_save->setVisible(c.saveButton);
}

void PatientWindow::showDataPage()
{
    m_pages->setCurrentIndex(0);
}

void PatientWindow::showReportPage()
{
    m_pages->setCurrentIndex(1);
}

void PatientWindow::showStatus(const QString& text)
{
    m_status->setText(text);
    m_status->show();
    m_tmpStatus->start();
}

void PatientWindow::activate()
{
    // The age field gets the focus only on the data page, and only for a new exam.
    if (m_pages->currentIndex() == 0 && m_form.isNewExam())
        m_age->setFocus();
    // On each activation the dialog takes the main window's position and size, when a main window
    // was given.
    if (m_main) {
        move(m_main->pos());
        resize(m_main->size());
    }
    m_form.activate();
}

bool PatientWindow::event(QEvent* event)
{
    // This runs on every activation, and `showEvent` calls `activate` as well, so one showing can
    // call `activate` more than once.
    if (event->type() == QEvent::WindowActivate)
        activate();
    return QDialog::event(event);
}

void PatientWindow::showEvent(QShowEvent* event)
{
    // What other operations wrote into the texts while the window was hidden.
    m_form.windowTextsReplaced();
    QDialog::showEvent(event);
    activate();
}

bool PatientWindow::eventFilter(QObject* watched, QEvent* event)
{
    // Only watched objects whose name is a number field are handled here. Anything else goes
    // straight to QDialog.
    const PatientForm::NumberField* field = PatientForm::numberField(watched->objectName());
    if (!field)
        return QDialog::eventFilter(watched, event);
    if (event->type() == QEvent::KeyPress) {
        const QString typed = static_cast<QKeyEvent*>(event)->text();
        // A character other than a digit or an editing key is dropped.
        if (!typed.isEmpty() && !numberFieldAccepts(typed.front()))
            return true;
    } else if (event->type() == QEvent::FocusOut) {
        // Leaving the field for another control of the window; a menu or another window taking
        // the focus does not count.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        // After reporting the focus loss, the event still goes on to QDialog, so the field handles
        // it as usual.
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            m_form.numberFieldLeft(*field);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace quorvex
