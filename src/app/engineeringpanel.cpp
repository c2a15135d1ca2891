/*
 * Builds the engineering frame, which starts hidden, from named check boxes, fields, labels and
 * buttons laid in grid rows, and relays the toggles of its check boxes as signals carrying the
 * values its getters read. The show methods only fill fields for display. Access runs in a fixed
 * order: attachAccess must come first, as it supplies the password field and timer6 that
 * openPasswordField and passwordFieldLeft use. The event filter watches the field's focus-out and
 * calls passwordFieldLeft. A right password toggles the panel and may replace the stored value
 * with a fresh hash that the caller reads back through storedPassword.
 */
#include "app/engineeringpanel.h"

#include "app/settings/appsettings.h"
#include "capture/leadset.h"
#include "platform/timer.h"
#include "users/passwordhash.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace quorvex {

namespace {
// Each helper makes a child of the given parent, which owns it, and sets the object name the
// widget is found by.
QCheckBox* checkBox(QWidget* parent, const char* name, const QString& caption, bool checked)
{
    auto* c = new QCheckBox(caption, parent);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    return c;
}

QLineEdit* edit(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

QLabel* label(QWidget* parent, const char* name)
{
    auto* l = new QLabel(parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QPushButton* button(QWidget* parent, const char* name, const QString& caption)
{
    auto* b = new QPushButton(caption, parent);
    b->setObjectName(QString::fromLatin1(name));
    return b;
}
} // namespace

EngineeringPanel::EngineeringPanel(QWidget* parent) : QFrame(parent)
{
    setObjectName(QStringLiteral("sPanel16"));
    setFrameShape(QFrame::StyledPanel);
    setAutoFillBackground(true);
    auto* grid = new QGridLayout(this);
    m_checkBox1 = checkBox(this, "CheckBox1", QStringLiteral("Corvane"), true);
    m_sCheckBox3 = checkBox(this, "sCheckBox3", QStringLiteral("Inicio/Versão"), true);
    auto* sCheckBox2 = checkBox(this, "sCheckBox2", QStringLiteral("S/Grade na impressão"), false);
    m_ckbFiltro = checkBox(this, "ckbFiltro", QStringLiteral("Filtro"), false);
    m_filtro60 = checkBox(this, "Filtro60", QStringLiteral("Filtro60"), false);
    m_filtro40 = checkBox(this, "Filtro40", QStringLiteral("Filtro40"), false);
    m_filtro05 = checkBox(this, "Filtro05", QStringLiteral("Filtro05"), false);
    m_sEdit1 = edit(this, "sEdit1");
    m_sEdit2 = edit(this, "sEdit2");
    m_edit5 = edit(this, "Edit5");
    m_edit6 = edit(this, "Edit6");
    // How whole the device's stream arrived since acquisition was started.
    m_framesReceived = label(this, "lblFramesReceived");
    m_framesDropped = label(this, "lblFramesDropped");
    m_bytesLost = label(this, "lblBytesLost");
    // An empty integrity is shown at once, so the three labels carry their captions before the
    // first report.
    showIntegrity({});
    m_nrDeviceBox1 = new QComboBox(this);
    m_nrDeviceBox1->setObjectName(QStringLiteral("nrDeviceBox1"));
    m_comboBox1 = new QComboBox(this);
    m_comboBox1->setObjectName(QStringLiteral("ComboBox1"));
    // The items follow kLeadNames in order, so a combo index is a lead index.
    for (std::string_view name : kLeadNames)
        m_comboBox1->addItem(QString::fromLatin1(name.data(), qsizetype(name.size())));

    auto* button7 = button(this, "Button7", QStringLiteral("Button7"));
    auto* last8Sec = button(this, "Last8Sec", QStringLiteral("Last8Sec"));
    connect(button7, &QPushButton::clicked, this, &EngineeringPanel::showRecordingRequested);
    connect(last8Sec, &QPushButton::clicked, this, &EngineeringPanel::stripRequested);
    // The signal carries the variant read back from the check box, not the toggled bool.
    connect(m_checkBox1, &QCheckBox::toggled, this, [this] { Q_EMIT frameVariantChanged(frameVariant()); });
    // The toggled state is passed straight on as the send flag.
    connect(m_sCheckBox3, &QCheckBox::toggled, this, &EngineeringPanel::startStopCommandsChanged);
    // Any one filter toggling sends the whole mask, so a receiver never combines bits itself.
    for (QCheckBox* filter : {m_filtro60, m_filtro40, m_filtro05})
        connect(filter, &QCheckBox::toggled, this, [this] { Q_EMIT filterMaskChanged(filterMask()); });

    // Each list is one grid row, its widgets in columns 0, 1, 2 … in order; rows differ in length.
    const std::initializer_list<QWidget*> rows[] = {
        {button(this, "SpeedButton1", QStringLiteral("Abre arquivos salvos")),
         button(this, "SpeedButton2", QStringLiteral("Salvar")),
         button(this, "ExportarExame", QStringLiteral("Exportar exame")),
         button(this, "SpeedButton3", QStringLiteral("Imprime laudo")), m_checkBox1, m_sCheckBox3,
         sCheckBox2},
        {m_ckbFiltro, m_filtro60, m_filtro40, m_filtro05, m_comboBox1, m_nrDeviceBox1},
        {m_sEdit1, m_sEdit2, m_edit5, m_edit6},
        {m_framesReceived, m_framesDropped, m_bytesLost},
        {button(this, "Button1", QStringLiteral("Grava")),
         button(this, "Button2", QStringLiteral("Verifica BD")),
         button(this, "Button3", QStringLiteral("Grava Laudo")),
         button(this, "Button4", QStringLiteral("ECG -> Image")),
         button(this, "Button5", QStringLiteral("Restaura  Curva")), button7},
        {last8Sec, button(this, "Curva_medicao", QStringLiteral("Curva_medicao"))},
    };
    int r = 0;
    for (const auto& row : rows) {
        int c = 0;
        for (QWidget* w : row)
            grid->addWidget(w, r, c++);
        ++r;
    }
    // The panel starts hidden; only the password access shows it.
    hide();
}

EngineeringPanel::~EngineeringPanel() = default;

void EngineeringPanel::attachAccess(QLineEdit& sEdit3, std::unique_ptr<Timer> timer6,
                                    QByteArray storedPassword)
{
    m_sEdit3 = &sEdit3;
    m_storedPassword = std::move(storedPassword);
    m_sEdit3->installEventFilter(this);
    m_timer6 = std::move(timer6);
    // Single shot: each start hides the field once, 15 s later.
    m_timer6->setSingleShot(true);
    m_timer6->setInterval(kPasswordFieldMs);
    m_timer6->setCallback([this] { m_sEdit3->hide(); });
    // Also at start: 15 s later it fires once with nothing to hide.
    m_timer6->start();
}

FrameVariant EngineeringPanel::frameVariant() const
{
    // Checked gives Colon, unchecked Tilde.
    return m_checkBox1->isChecked() ? FrameVariant::Colon : FrameVariant::Tilde;
}

bool EngineeringPanel::sendsStartStop() const
{
    return m_sCheckBox3->isChecked();
}

int EngineeringPanel::filterMask() const
{
    // Filtro60 and Filtro05 checked, Filtro40 not, gives 1 | 4 = 5.
    return (m_filtro60->isChecked() ? 1 : 0) | (m_filtro40->isChecked() ? 2 : 0) |
           (m_filtro05->isChecked() ? 4 : 0);
}

bool EngineeringPanel::filterButtonWanted() const
{
    return m_ckbFiltro->isChecked();
}

int EngineeringPanel::measurementLead() const
{
    return m_comboBox1->currentIndex();
}

void EngineeringPanel::setMeasurementLead(int index)
{
    m_comboBox1->setCurrentIndex(index);
}

void EngineeringPanel::showPortNumber(int portNumber)
{
    m_sEdit1->setText(QString::number(portNumber));
}

void EngineeringPanel::showDeviceCount(int count)
{
    m_sEdit2->setText(QString::number(count));
}

void EngineeringPanel::showSerialNumber(const QString& serialNumber)
{
    m_edit5->setText(serialNumber);
}

void EngineeringPanel::showStatusByte(int statusByte)
{
    m_edit6->setText(QString::number(statusByte));
}

void EngineeringPanel::clearStatusByte()
{
    m_edit6->clear();
}

void EngineeringPanel::showIntegrity(const CaptureIntegrity& integrity)
{
    m_framesReceived->setText(QStringLiteral("Quadros recebidos: %1").arg(integrity.framesReceived));
    m_framesDropped->setText(QStringLiteral("Quadros descartados: %1").arg(integrity.framesDropped));
    m_bytesLost->setText(QStringLiteral("Bytes perdidos: %1").arg(integrity.bytesLost));
}

void EngineeringPanel::showDevices(const QStringList& paths, int selected)
{
    // Clearing first means the list only ever holds the latest paths.
    m_nrDeviceBox1->clear();
    m_nrDeviceBox1->addItems(paths);
    m_nrDeviceBox1->setCurrentIndex(selected);
}

void EngineeringPanel::openPasswordField()
{
    // Text left from an earlier attempt is cleared before the field shows.
    m_sEdit3->clear();
    m_sEdit3->show();
    // The panel hides while the field is open, so a right password always shows it from hidden.
    hide();
    m_timer6->start();
    // With the focus in the field, moving to another control sends the focus-out that checks the
    // password.
    m_sEdit3->setFocus();
}

void EngineeringPanel::passwordFieldLeft()
{
    // The field is hidden and emptied before the check, so the typed text never stays behind,
    // whether right or wrong.
    m_sEdit3->hide();
    const QString typed = m_sEdit3->text();
    m_sEdit3->clear();
    // An empty or wrong entry returns with the panel and the stored value unchanged.
    if (typed.isEmpty() || !engineeringPasswordMatches(m_storedPassword, typed))
        return;
    // The panel toggles: hidden turns shown and shown turns hidden.
    setVisible(isHidden());
    // A value of an earlier form is replaced by a current hash, written with the settings.
    if (engineeringPasswordNeedsRehash(m_storedPassword)) {
        const QByteArray rehashed = PasswordHash::hash(typed);
        // An empty hash result keeps the old value, so the stored password is never lost.
        if (!rehashed.isEmpty())
            m_storedPassword = rehashed;
    }
}

bool EngineeringPanel::eventFilter(QObject* watched, QEvent* event)
{
    // Only the password field's focus-out is acted on; other watched events pass straight through.
    if (watched == m_sEdit3 && event->type() == QEvent::FocusOut) {
        // Leaving the field for another control; a menu or another application taking the focus
        // does not count.
        const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason)
            passwordFieldLeft();
    }
    // The event is never consumed here, so the field still receives its own focus-out.
    return QFrame::eventFilter(watched, event);
}

} // namespace quorvex
