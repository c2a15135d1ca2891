/*
 * A modal dialog for one patient's name, address, CPF, date of birth and sex. It does not hold the
 * patient. open copies the shared ExamWindowTexts into the widgets, and Salvar copies the widgets
 * back before PatientRegistration::savePatient runs, so those texts carry the values between
 * window and registration. The mode is kept in two hidden check boxes that open sets. activate
 * asks PatientRegistration::prepare for the save caption, whether the name is editable and where
 * the focus goes. Four hidden switches mirror the registration's mandatory-field flags and write
 * them back on each toggle, emitting mandatoryChanged.
 */
#include "users/windows/patientregistrationwindow.h"

#include "platform/messagesink.h"
#include "storage/examfield.h"
#include "storage/examwindowtexts.h"
#include "users/maskedtext.h"
#include "users/windows/maskedfieldfilter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace quorvex {

namespace {

// A maxLength of 0 sets no limit and keeps QLineEdit's own default.
QLineEdit* edit(QWidget* parent, const char* name, int maxLength = 0)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    return e;
}

QLineEdit* maskedEdit(QWidget* parent, const char* name, const char* mask)
{
    QLineEdit* e = edit(parent, name);
    // The "; " suffix makes the blank the mask's blank character, which is what maskText relies on
    // to return the shown text.
    e->setInputMask(QString::fromLatin1(mask) + QStringLiteral("; "));
    // The filter is owned by the field, so it lives exactly as long as the field.
    MaskedFieldFilter::attach(*e);
    return e;
}

// The capacity of the open exam's field, which is also the field's limit here.
int capacityOf(ExamFieldId id)
{
    return ExamField::of(id).capacity;
}

} // namespace

PatientRegistrationWindow::PatientRegistrationWindow(PatientRegistration& registration,
                                                     ExamWindowTexts& texts, MessageSink& messages,
                                                     QWidget* cover, QWidget* parent)
    : QDialog(parent), m_registration(registration), m_texts(texts), m_messages(messages), m_cover(cover)
{
    setObjectName(QStringLiteral("TFrmCadastroPaciente"));
    setWindowTitle(QStringLiteral("Cadastro do Paciente"));

    m_txtNome = edit(this, "txtNome", capacityOf(ExamFieldId::Nome));
    m_txtEndereco = edit(this, "txtEndereco", capacityOf(ExamFieldId::Endereco));
    m_txtCPF = maskedEdit(this, "txtCPF", kCpfMask);
    m_txtNascimento = maskedEdit(this, "txtNascimento", kDateMask);
    m_cboSexo = new QComboBox(this);
    m_cboSexo->setObjectName(QStringLiteral("cboSexo"));
    m_cboSexo->setEditable(true);
    m_cboSexo->addItems({QStringLiteral("Masc."), QStringLiteral("Fem.")});
    // Index -1 leaves no sex chosen; fieldsFromTexts later sets the edit text.
    m_cboSexo->setCurrentIndex(-1);

    m_cmdSalva = new QPushButton(QStringLiteral("Salvar"), this);
    m_cmdSalva->setObjectName(QStringLiteral("cmdSalva"));
    m_cmdSalva->setAutoDefault(false);
    auto* cancela = new QPushButton(QStringLiteral("Cancelar"), this);
    cancela->setObjectName(QStringLiteral("cmdCancela"));
    cancela->setAutoDefault(false);

    // The mode, set by the registry.
    m_ckbInclusao = new QCheckBox(this);
    m_ckbInclusao->setObjectName(QStringLiteral("ckbInclusao"));
    m_ckbInclusao->hide();
    m_ckbAlteracao = new QCheckBox(this);
    m_ckbAlteracao->setObjectName(QStringLiteral("ckbAlteracao"));
    m_ckbAlteracao->hide();

    const char* switchNames[] = {"chbObrigatorio1", "chbObrigatorio2", "chbObrigatorio3", "chbObrigatorio4"};
    const QString switchCaptions[] = {QStringLiteral("Endereço obrigatório"),
                                      QStringLiteral("CPF Obrigatório"), QStringLiteral("Data Obrigatório"),
                                      QStringLiteral("Sexo obrigatório")};
    // chbObrigatorio1..4 in the order of the mandatory fields: address, CPF, date of birth, sex.
    const PatientRegistration::Mandatory order[] = {PatientRegistration::Endereco, PatientRegistration::Cpf,
                                                    PatientRegistration::Nascimento,
                                                    PatientRegistration::Sexo};
    auto* switches = new QHBoxLayout;
    for (std::size_t i = 0; i < m_switches.size(); ++i) {
        auto* box = new QCheckBox(switchCaptions[i], this);
        box->setObjectName(QString::fromLatin1(switchNames[i]));
        // The state is set before the connection, so building the window neither writes a flag nor
        // emits mandatoryChanged.
        box->setChecked(m_registration.mandatory()[order[i]]);
        box->hide();
        // Each box captures its own flag by value. When open sets a box to a different state, this
        // slot writes that same flag value back and emits mandatoryChanged.
        connect(box, &QCheckBox::toggled, this, [this, which = order[i]](bool on) {
            m_registration.mandatory()[which] = on;
            Q_EMIT mandatoryChanged();
        });
        switches->addWidget(box);
        m_switches[i] = box;
    }

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("Nome :"), m_txtNome);
    form->addRow(QStringLiteral("Endereço :"), m_txtEndereco);
    form->addRow(QStringLiteral("CPF:"), m_txtCPF);
    form->addRow(QStringLiteral("Data Nascimento :"), m_txtNascimento);
    form->addRow(QStringLiteral("Sexo:"), m_cboSexo);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cmdSalva);
    buttons->addWidget(cancela);
    // The fields in a box of their own, in the middle of the window it covers.
    auto* box = new QWidget(this);
    // The box's fixed width keeps the form the same size whatever the size of the window it
    // covers.
    box->setFixedWidth(620);
    auto* fields = new QVBoxLayout(box);
    fields->addLayout(form);
    fields->addLayout(switches);
    fields->addLayout(buttons);
    auto* column = new QVBoxLayout(this);
    column->addStretch(1);
    column->addWidget(box, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // The masked CPF and date fields are capped at 160 pixels.
    for (QWidget* w : {static_cast<QWidget*>(m_txtCPF), static_cast<QWidget*>(m_txtNascimento)})
        w->setMaximumWidth(160);

    connect(m_cmdSalva, &QPushButton::clicked, this, &PatientRegistrationWindow::savePatient);
    connect(cancela, &QPushButton::clicked, this, &QDialog::reject);
}

PatientMode PatientRegistrationWindow::mode() const
{
    if (m_ckbInclusao->isChecked())
        return PatientMode::Inclusao;
    if (m_ckbAlteracao->isChecked())
        return PatientMode::Alteracao;
    return PatientMode::None;
}

bool PatientRegistrationWindow::open(PatientMode mode, bool showSwitches, ProfileLevel level,
                                     bool patientHasExams, std::optional<domain::PatientId> selectedPatient)
{
    // Stored before exec, so savePatient sees the patient chosen for this opening.
    m_selectedPatient = selectedPatient;
    m_ckbInclusao->setChecked(mode == PatientMode::Inclusao);
    m_ckbAlteracao->setChecked(mode == PatientMode::Alteracao);
    // The switches always show the rules in force, visible or not.
    const auto& mandatory = m_registration.mandatory();
    const bool states[] = {mandatory[PatientRegistration::Endereco], mandatory[PatientRegistration::Cpf],
                           mandatory[PatientRegistration::Nascimento], mandatory[PatientRegistration::Sexo]};
    for (std::size_t i = 0; i < m_switches.size(); ++i) {
        m_switches[i]->setChecked(states[i]);
        m_switches[i]->setVisible(showSwitches);
    }
    // The fields are filled before activate, which enables the name and moves the focus.
    fieldsFromTexts();
    if (m_cover)
        setGeometry(m_cover->geometry());
    activate(level, patientHasExams);
    // exec blocks until the dialog closes. Only a successful savePatient accepts, so true means
    // saved.
    return exec() == QDialog::Accepted;
}

void PatientRegistrationWindow::activate(ProfileLevel level, bool patientHasExams)
{
    const PatientFormSetup setup = PatientRegistration::prepare(mode(), level, patientHasExams);
    m_cmdSalva->setText(setup.saveCaption);
    // With no mode, only the caption changes; the name keeps its last enabled state and the focus
    // stays.
    if (mode() == PatientMode::None)
        return;
    m_txtNome->setEnabled(setup.nameEnabled);
    // PatientField::None maps to no widget, which leaves the focus where it is.
    if (QWidget* focus = fieldWidget(setup.focus))
        focus->setFocus();
}

void PatientRegistrationWindow::fieldsFromTexts()
{
    m_txtNome->setText(m_texts.txtNome);
    m_txtEndereco->setText(m_texts.txtEndereco);
    // setMaskText clears an all-blank text, so the field shows an empty mask.
    setMaskText(*m_txtCPF, m_texts.txtCPF);
    setMaskText(*m_txtNascimento, m_texts.txtNascimento);
    m_cboSexo->setEditText(m_texts.cboSexo);
}

void PatientRegistrationWindow::textsFromFields()
{
    m_texts.txtNome = m_txtNome->text();
    m_texts.txtEndereco = m_txtEndereco->text();
    m_texts.txtCPF = maskText(*m_txtCPF);
    m_texts.txtNascimento = maskText(*m_txtNascimento);
    // On an editable combo, currentText is whatever was typed, even a text not in the list.
    m_texts.cboSexo = m_cboSexo->currentText();
}

QWidget* PatientRegistrationWindow::fieldWidget(PatientField field) const
{
    switch (field) {
    case PatientField::Nome:
        return m_txtNome;
    case PatientField::Endereco:
        return m_txtEndereco;
    case PatientField::Cpf:
        return m_txtCPF;
    case PatientField::Nascimento:
        return m_txtNascimento;
    case PatientField::Sexo:
        return m_cboSexo;
    case PatientField::None:
        break;
    }
    return nullptr;
}

void PatientRegistrationWindow::savePatient()
{
    // savePatient is given only the mode and the selected patient, so the typed values are put
    // into the shared texts first.
    textsFromFields();
    const Result<UsersFailure> saved = m_registration.savePatient(mode(), m_selectedPatient);
    if (saved) {
        accept();
        return;
    }
    // Some failures, such as a declined homonym, carry no message. On any failure the window stays
    // open.
    if (const QString text = usersMessage(saved); !text.isEmpty())
        m_messages.show(text);
    // focusFor picks the field to focus from the mode and the failure's reason. When none applies,
    // the focus is left alone.
    if (QWidget* focus = fieldWidget(focusFor(mode(), saved.reason())))
        focus->setFocus();
}

} // namespace quorvex
