#include "storage/examstore.h"

#include "capture/leadsamples.h"
#include "measurement/measurementset.h"
#include "platform/database.h"
#include "platform/messagesink.h"
#include "storage/curveimage.h"
#include "storage/datamodule.h"
#include "storage/examdata.h"
#include "storage/examwindowtexts.h"

#include <algorithm>

namespace quorvex {

namespace {

const QString kPatientMenu = QStringLiteral("    Paciente  :  ");

// The ten interval and axis fields, in the order of the measured-values panels.
const char* const kIntervalFields[kIntervalCount] = {"P",  "PRi", "QRS", "QT",    "QTc",
                                                     "RR", "FC",  "SAP", "SAQRS", "SAT"};
// The ST fields in lead order: "STaVF" holds the aVL level and "STaVL" the aVF level, as the
// rows already stored keep them.
const char* const kStFields[kLeadCount] = {"STD1", "STD2", "STD3", "STaVR", "STaVF", "STaVL",
                                           "STV1", "STV2", "STV3", "STV4",  "STV5",  "STV6"};

QString withoutTrailingBlanks(QString s)
{
    while (!s.isEmpty() && s.back().isSpace())
        s.chop(1);
    return s;
}

QString field(const char* name)
{
    return QString::fromUtf8(name);
}

} // namespace

ExamStore::ExamStore(DataModule& data, ExamData& exam, MeasurementSet& measurement, LeadSamples& samples,
                     ExamWindowTexts& texts, MessageSink& messages)
    : m_data(data), m_exam(exam), m_measurement(measurement), m_samples(samples), m_texts(texts),
      m_messages(messages)
{}

QDateTime ExamStore::now() const
{
    return m_clock ? m_clock() : QDateTime::currentDateTime();
}

DataTable::Lookup ExamStore::locateOrReport(DataTable& table, const QString& field, const QString& value,
                                            const QString& failure, DataTable::EmptyText empty)
{
    const DataTable::Lookup found =
        table.open() ? table.locate(field, value, empty) : DataTable::Lookup::Failed;
    if (found == DataTable::Lookup::Failed) {
        const QString why = table.lastError();
        table.close();
        m_lookupFailure = why.isEmpty() ? failure : failure + QLatin1Char('\n') + why;
        m_messages.show(m_lookupFailure);
        m_lookupFailed = true;
    }
    return found;
}

int ExamStore::findPatientByName()
{
    DataTable& patients = m_data.TPaciente();
    m_exam.idPaciente = -1;
    const DataTable::Lookup found =
        locateOrReport(patients, QStringLiteral("Nome"), m_exam.Nome,
                       QStringLiteral("Erro Banco de dados : Tabela Busca Paciente"));
    if (found != DataTable::Lookup::Found)
        return -1;
    m_exam.idPaciente = std::int32_t(patients.currentKey());
    return m_exam.idPaciente;
}

int ExamStore::findExamByNumber(const QString& number)
{
    DataTable& exams = m_data.TExames();
    // An exam without a number is found like any other: its "Exame" is empty (stored as null).
    const DataTable::Lookup found = locateOrReport(exams, QStringLiteral("Exame"), number,
                                                   QStringLiteral("Erro Banco de dados : Tabela Busca Exame"),
                                                   DataTable::EmptyText::MatchesEmpty);
    if (found != DataTable::Lookup::Found)
        return -1;
    // A stored number that is not a number still counts as found.
    return std::max(0, exams.text(QStringLiteral("Exame")).trimmed().toInt());
}

StoreResult ExamStore::abandon(const QString& message, bool show)
{
    m_data.database().rollback();
    m_exam.SaveAborted = true;
    if (show)
        m_messages.show(message);
    return {StoreResult::Outcome::Failed, message};
}

StoreResult ExamStore::saveExamRecord()
{
    DataTable& exams = m_data.TExames();
    if (!exams.isActive())
        return {StoreResult::Outcome::Failed,
                QStringLiteral("Erro Banco de dados : tabela de exames fechada")};
    m_exam.SaveAborted = false;
    Database& db = m_data.database();
    bool agreed = false;
    for (;;) {
        if (!db.beginExclusive(kFilingLock)) {
            m_exam.SaveAborted = true;
            const QString message =
                QStringLiteral("Erro Banco de dados : Tabela Grava Exame\n") + db.lastError();
            m_messages.show(message);
            return {StoreResult::Outcome::Failed, message};
        }
        m_lookupFailed = false;
        const bool exists = findExamByNumber(m_exam.Exame) != -1;
        if (m_lookupFailed) {
            // The search already told the user; without it a second row of the same exam could appear.
            return abandon(m_lookupFailure, false);
        }
        bool retry = false;
        StoreResult result = fileExam(exists, agreed, retry);
        if (!retry)
            return result;
    }
}

StoreResult ExamStore::fileExam(bool exists, bool& agreed, bool& retry)
{
    retry = false;
    if (m_exam.CarimboColeta.size() <= 3)
        return abandon(QStringLiteral("Exame não tem eletrocardiograma"));
    if (exists && !agreed) {
        // No lock is held while the user decides; the caller searches again afterwards.
        m_data.database().rollback();
        if (!m_messages.confirm(QStringLiteral("Confirmação de Regravação"),
                                QStringLiteral("Exame já existe , regravar exame ?"))) {
            m_exam.SaveAborted = true;
            return {StoreResult::Outcome::NotStored, {}};
        }
        agreed = true;
        retry = true;
        return {};
    }
    return writeExamRow(exists);
}

StoreResult ExamStore::writeExamRow(bool exists)
{
    DataTable& exams = m_data.TExames();
    Database& db = m_data.database();
    const QDateTime stamp = now();
    bool ok = true;
    if (!exists) {
        ok = exams.insert();
    } else {
        ok = exams.edit() && exams.setText(QStringLiteral("DataModificacao"), shortDateText(stamp.date())) &&
             exams.setText(QStringLiteral("HoraModificacao"), longTimeText(stamp.time())) &&
             exams.setText(QStringLiteral("UsuarioModificacao"), m_texts.registryUserName);
    }
    ok = ok && exams.setInteger(QStringLiteral("idPaciente"), m_exam.idPaciente);
    if (ok)
        curveToImage();

    auto set = [&](const char* name, const QString& value) { ok = ok && exams.setText(field(name), value); };
    set("Exame", m_texts.Edit02);
    set("Idade", m_texts.Edit03);
    set("Peso", m_texts.Edit06);
    set("Altura", m_texts.Edit07);
    set("Sistolica", m_texts.Edit09);
    set("Diastolica", m_texts.Edit10);
    set("Trig", m_texts.Edit12);
    set("Glic", m_texts.Edit18);
    set("CLDL", m_texts.Edit05);
    set("CHDL", m_texts.Edit11);
    set("CT", m_texts.Edit04);
    set("Dados", m_texts.Memo1.trimmed());
    set("Medicamentos", m_texts.Edit17.trimmed());
    const auto startsWithDigit = [](const QString& s) { return !s.isEmpty() && s.front().isDigit(); };
    if (startsWithDigit(m_exam.DataColeta))
        set("DataColeta", m_exam.DataColeta);
    if (startsWithDigit(m_exam.HoraColeta))
        set("HoraColeta", m_exam.HoraColeta);
    set("NomeColeta", m_exam.NomeColeta);
    ok = ok && exams.setInteger(QStringLiteral("Ganho"), m_exam.Ganho) &&
         exams.setInteger(QStringLiteral("Filtro"), m_exam.Filtro);
    if (m_texts.Memo2.size() < 11) {
        for (const char* name :
             {"Laudo", "MedSol", "CRMSol", "MedLaudo", "CRMLaudo", "DataLaudo", "HoraLaudo"})
            set(name, QString());
    } else {
        set("Laudo", m_texts.Memo2.trimmed());
        set("MedSol", m_texts.txtMedico);
        set("CRMSol", m_texts.txtCRMSolicit);
        set("MedLaudo", m_texts.txtMedLaudo);
        set("CRMLaudo", m_texts.txtCRM);
        set("DataLaudo", shortDateText(stamp.date()));
        set("HoraLaudo", longTimeText(stamp.time()));
    }
    for (int i = 0; i < kIntervalCount; ++i)
        set(kIntervalFields[i], m_measurement.intervals[std::size_t(i)].trimmed());
    for (int k = 0; k < kLeadCount; ++k)
        set(kStFields[k], m_measurement.st[std::size_t(k)].trimmed());
    for (const PointTable::Row row : {PointTable::X, PointTable::Y}) {
        for (int slot = 0; slot < PointTable::kSlots; ++slot) {
            const char* name = PointTable::slotName(row, slot);
            if (*name)
                ok = ok && exams.setInteger(field(name), m_measurement.points.v[row][std::size_t(slot)]);
        }
    }
    ok = ok && exams.post();
    QString why = ok ? QString() : (exams.lastError().isEmpty() ? db.lastError() : exams.lastError());
    if (ok && db.commit())
        return {StoreResult::Outcome::Stored, {}};
    if (ok) {
        // The commit failed: the row on disk is the previous one, so show that one again.
        why = db.lastError();
        exams.cancel();
        exams.moveToKey(exams.currentKey());
    } else {
        db.rollback();
        exams.cancel();
    }
    m_exam.SaveAborted = true;
    const QString message = QStringLiteral("Erro Banco de dados : Tabela Grava Exame\n") + why;
    m_messages.show(message);
    return {StoreResult::Outcome::Failed, message};
}

bool ExamStore::curveToImage()
{
    DataTable& exams = m_data.TExames();
    if (!exams.isActive())
        return false;
    const QByteArray picture = CurveImage::fromHistory(m_samples);
    bool ok = false;
    if (exams.isEditing()) {
        ok = exams.setBytes(QStringLiteral("Curva"), picture);
    } else if (exams.hasCurrent()) {
        Database& db = m_data.database();
        ok = db.begin() && exams.edit() && exams.setBytes(QStringLiteral("Curva"), picture) && exams.post();
        if (ok && !db.commit()) {
            ok = false;
            exams.moveToKey(exams.currentKey());
        } else if (!ok) {
            db.rollback();
            exams.cancel();
        }
    }
    if (!ok)
        m_messages.show(QStringLiteral("Arquivo não salvo de ECG"));
    return ok;
}

void ExamStore::restoreExamRecord()
{
    DataTable& exams = m_data.TExames();
    if (!exams.isActive() || !exams.hasCurrent())
        return;

    // 1. The recording.
    const QByteArray picture = exams.bytes(QStringLiteral("Curva"));
    if (picture.size() < 10 || CurveImage::toHistory(picture, m_samples) < 0) {
        m_messages.show(QStringLiteral("Arquivo sem curva de ECG"));
        m_samples.clearRecording();
    }

    // 2. The fields, into the open exam and the patient window.
    auto text = [&](const char* name) { return exams.text(field(name)); };
    m_exam.Exame = text("Exame");
    m_texts.Edit02 = m_exam.Exame;
    m_exam.Idade = text("Idade");
    m_texts.Edit03 = m_exam.Idade;
    m_exam.Peso = text("Peso").trimmed();
    m_texts.Edit06 = m_exam.Peso;
    m_exam.Altura = text("Altura").trimmed();
    m_texts.Edit07 = m_exam.Altura;
    m_exam.Sistolica = text("Sistolica").trimmed();
    m_texts.Edit09 = m_exam.Sistolica;
    m_exam.Diastolica = text("Diastolica").trimmed();
    m_texts.Edit10 = m_exam.Diastolica;
    m_exam.Trig = text("Trig").trimmed();
    m_texts.Edit12 = m_exam.Trig;
    m_exam.Glic = text("Glic").trimmed();
    m_texts.Edit18 = m_exam.Glic;
    m_exam.CLDL = text("CLDL").trimmed();
    m_texts.Edit05 = m_exam.CLDL;
    m_exam.CHDL = text("CHDL").trimmed();
    m_texts.Edit11 = m_exam.CHDL;
    m_exam.CT = text("CT").trimmed();
    m_texts.Edit04 = m_exam.CT;
    m_texts.Memo1 = text("Dados").trimmed();
    m_exam.Dados = m_texts.Memo1;
    m_texts.Edit17 = text("Medicamentos").trimmed();
    m_exam.Medicamentos = m_texts.Edit17;
    m_exam.DataColeta = text("DataColeta");
    m_exam.HoraColeta = text("HoraColeta");
    // The stamp takes the date, then the time: it ends as the time.
    m_exam.CarimboColeta = m_exam.DataColeta;
    m_exam.CarimboColeta = m_exam.HoraColeta;
    m_exam.NomeColeta = text("NomeColeta").trimmed();
    m_exam.Ganho = std::uint8_t(exams.integer(QStringLiteral("Ganho")));
    m_exam.Filtro = std::uint8_t(exams.integer(QStringLiteral("Filtro")));
    m_texts.uncheckReportPhrases = true;
    m_texts.Memo2 = text("Laudo").trimmed();
    m_exam.Laudo = m_texts.Memo2;
    m_texts.txtMedico = text("MedSol").trimmed();
    m_exam.MedSol = m_texts.txtMedico;
    m_texts.txtCRMSolicit = text("CRMSol").trimmed();
    m_exam.CRMSol = m_texts.txtCRMSolicit;
    m_texts.txtMedLaudo = text("MedLaudo").trimmed();
    m_exam.MedLaudo = m_texts.txtMedLaudo;
    m_texts.txtCRM = text("CRMLaudo").trimmed();
    m_exam.CRMLaudo = m_texts.txtCRM;
    m_exam.DataLaudo = text("DataLaudo");
    m_exam.HoraLaudo = text("HoraLaudo");

    // 3. Measured values and points.
    auto& intervalRow = m_exam.TabelaValores[5];
    for (int i = 0; i < kIntervalCount; ++i) {
        m_measurement.intervals[std::size_t(i)] = text(kIntervalFields[i]);
        intervalRow[std::size_t(i)] = m_measurement.intervals[std::size_t(i)];
    }
    intervalRow[10] = m_measurement.intervals[Interval::SAT];
    intervalRow[11] = m_measurement.intervals[Interval::SAT];
    for (int k = 0; k < kLeadCount; ++k) {
        m_measurement.st[std::size_t(k)] = text(kStFields[k]);
        m_exam.TabelaValores[4][std::size_t(k)] = m_measurement.st[std::size_t(k)];
    }
    for (const PointTable::Row row : {PointTable::X, PointTable::Y}) {
        for (int slot = 0; slot < PointTable::kSlots; ++slot) {
            const char* name = PointTable::slotName(row, slot);
            if (*name)
                m_measurement.points.v[row][std::size_t(slot)] = std::int32_t(exams.integer(field(name)));
        }
    }

    // 4. to 8.
    m_texts.patientMenuCaption = kPatientMenu + m_exam.Nome.text();
    m_samples.rebuildFromHistory();
    if (m_afterRestore)
        m_afterRestore();
}

StoreResult ExamStore::importExam()
{
    // "(null)" in the file stands for an empty field: a file without the patient's name names
    // nobody, and filing it would make a nameless patient.
    if (m_exam.Nome.text().trimmed().isEmpty()) {
        m_exam.SaveAborted = true;
        const QString message = QStringLiteral("Arquivo sem nome do paciente, exame não importado");
        m_messages.show(message);
        return {StoreResult::Outcome::Failed, message};
    }
    Database& db = m_data.database();
    // A message already shown in an earlier round (before the re-save question) is not repeated.
    QStringList said;
    const auto say = [&](const QString& text) {
        if (said.contains(text))
            return;
        said.append(text);
        m_messages.show(text);
    };
    bool agreed = false;
    for (;;) {
        // The searches run under the filing lock, so that of several workstations importing the
        // same file one files it and the others find it.
        if (!db.beginExclusive(kFilingLock)) {
            m_exam.SaveAborted = true;
            const QString message =
                QStringLiteral("Erro Banco de dados : Tabela Grava Exame\n") + db.lastError();
            m_messages.show(message);
            return {StoreResult::Outcome::Failed, message};
        }
        m_lookupFailed = false;
        bool retry = false;
        if (findPatientByName() < 0) {
            if (m_lookupFailed)
                return abandon(m_lookupFailure, false);
            say(QStringLiteral("Novo paciente"));
            // The new patient and its exam are filed together or not at all.
            DataTable& patients = m_data.TPaciente();
            const bool ok = patients.insert() && patients.setText(QStringLiteral("Nome"), m_exam.Nome) &&
                            patients.setText(QStringLiteral("Endereço"), m_exam.Endereco) &&
                            patients.setText(QStringLiteral("CPF"), m_exam.CPF) &&
                            patients.setText(QStringLiteral("Nascimento"), m_exam.Nascimento) &&
                            patients.setText(QStringLiteral("Sexo"), m_exam.Sexo) && patients.post();
            if (!ok) {
                const QString why = patients.lastError().isEmpty() ? db.lastError() : patients.lastError();
                patients.cancel();
                patients.close();
                m_exam.idPaciente = -1;
                return abandon(QStringLiteral("Erro Banco de dados : Tabela Grava Paciente\n") + why);
            }
            patients.close();
            if (findPatientByName() < 0) {
                m_exam.idPaciente = -1;
                return m_lookupFailed ? abandon(m_lookupFailure, false)
                                      : abandon(QStringLiteral("Erro Banco de dados : Tabela Grava Paciente\n"
                                                               "o paciente gravado não foi encontrado"));
            }
            // A new patient has no exams yet.
            m_exam.SaveAborted = false;
            const StoreResult result = fileExam(false, agreed, retry);
            if (result.failed())
                m_exam.idPaciente = -1;
            return result;
        }
        say(QStringLiteral("Paciente já existe"));
        const bool exists = findExamByNumber(m_exam.Exame) != -1;
        if (m_lookupFailed)
            return abandon(m_lookupFailure, false);
        if (!exists) {
            say(QStringLiteral("Novo exame"));
        } else {
            say(QStringLiteral("Exame já existe"));
            if (m_data.TExames().text(QStringLiteral("Laudo")).size() >= 11) {
                db.rollback();
                say(QStringLiteral("Já foi Laudado"));
                return {StoreResult::Outcome::NotStored, {}};
            }
        }
        m_exam.SaveAborted = false;
        StoreResult result = fileExam(exists, agreed, retry);
        if (!retry)
            return result;
    }
}

void ExamStore::saveReport()
{
    const QDateTime stamp = now();
    DataTable& exams = m_data.TExames();
    if (!exams.isActive() || !exams.hasCurrent())
        return;
    Database& db = m_data.database();
    bool ok = db.begin() && exams.edit() && exams.setText(QStringLiteral("Laudo"), m_texts.Memo2) &&
              exams.setText(QStringLiteral("MedSol"), m_texts.txtMedico) &&
              exams.setText(QStringLiteral("CRMSol"), m_texts.txtCRMSolicit) &&
              exams.setText(QStringLiteral("MedLaudo"), m_texts.txtMedLaudo) &&
              exams.setText(QStringLiteral("CRMLaudo"), m_texts.txtCRM) &&
              exams.setText(QStringLiteral("DataLaudo"), shortDateText(stamp.date())) &&
              exams.setText(QStringLiteral("HoraLaudo"), longTimeText(stamp.time())) && exams.post();
    const QString why = exams.lastError().isEmpty() ? db.lastError() : exams.lastError();
    if (ok && db.commit())
        return;
    if (ok) {
        exams.moveToKey(exams.currentKey());
    } else {
        db.rollback();
        exams.cancel();
    }
    m_messages.show(QStringLiteral("Erro Banco de dados : Tabela Grava Laudo\n") + why);
}

void ExamStore::loadPatient()
{
    DataTable& patients = m_data.TPaciente();
    if (!patients.isActive() || !patients.hasCurrent())
        return;
    m_exam.Nome = patients.text(QStringLiteral("Nome")).trimmed();
    m_exam.Endereco = patients.text(QStringLiteral("Endereço"));
    m_exam.CPF = patients.text(QStringLiteral("CPF"));
    m_exam.Nascimento = patients.text(QStringLiteral("Nascimento"));
    m_exam.Sexo = patients.text(QStringLiteral("Sexo"));

    const QString name = withoutTrailingBlanks(patients.text(QStringLiteral("Nome")));
    m_texts.txtNome = name;
    m_texts.txtEndereco = patients.text(QStringLiteral("Endereço"));
    m_texts.txtCPF = patients.text(QStringLiteral("CPF"));
    m_texts.cboSexo = patients.text(QStringLiteral("Sexo"));
    m_texts.txtNascimento = patients.text(QStringLiteral("Nascimento"));

    m_texts.Edit01 = name;
    m_texts.sEdit1 = m_texts.txtEndereco;
    m_texts.sEdit2 = m_texts.txtCPF;
    m_texts.Edit08 = m_texts.cboSexo;
    m_texts.dtEdit = m_texts.txtNascimento.isEmpty() ? shortDateText(now().date()) : m_texts.txtNascimento;
    m_texts.patientMenuCaption = kPatientMenu + name;
}

bool ExamStore::insertPatient()
{
    return writePatient(true);
}

bool ExamStore::updatePatient()
{
    return writePatient(false);
}

bool ExamStore::writePatient(bool insert)
{
    DataTable& patients = m_data.TPaciente();
    Database& db = m_data.database();
    bool ok = patients.open() && db.begin();
    const bool began = ok;
    ok = ok && (insert ? patients.insert() : patients.edit()) &&
         patients.setText(QStringLiteral("Nome"), m_texts.txtNome) &&
         patients.setText(QStringLiteral("Endereço"), m_texts.txtEndereco) &&
         patients.setText(QStringLiteral("CPF"), m_texts.txtCPF);
    if (ok && m_texts.txtNascimento != QLatin1String("  /  /    "))
        ok = patients.setText(QStringLiteral("Nascimento"), m_texts.txtNascimento);
    ok = ok && patients.setText(QStringLiteral("Sexo"), m_texts.cboSexo) && patients.post();
    if (ok && db.commit()) {
        patients.close();
        return true;
    }
    QString why = patients.lastError().isEmpty() || ok ? db.lastError() : patients.lastError();
    if (began && !ok)
        db.rollback();
    patients.cancel();
    patients.close();
    const QString message = insert ? QStringLiteral("Erro Banco de dados : Tabela Grava Paciente")
                                   : QStringLiteral("Erro Banco de dados : Tabela ReGrava Paciente");
    m_messages.show(why.isEmpty() ? message : message + QLatin1Char('\n') + why);
    return false;
}

void ExamStore::showExamData()
{
    m_texts.Edit02 = m_exam.Exame;
    m_texts.Edit01 = m_exam.Nome;
    m_texts.sEdit1 = m_exam.Endereco;
    m_texts.sEdit2 = m_exam.CPF;
    m_texts.dtEdit = m_exam.Nascimento;
    m_texts.Edit03 = m_exam.Idade;
    m_texts.Edit06 = m_exam.Peso;
    m_texts.Edit07 = m_exam.Altura;
    m_texts.Edit08 = m_exam.Sexo;
    m_texts.Edit09 = m_exam.Sistolica;
    m_texts.Edit10 = m_exam.Diastolica;
    m_texts.Edit04 = m_exam.CT;
    m_texts.Edit11 = m_exam.CHDL;
    m_texts.Edit05 = m_exam.CLDL;
    m_texts.Edit12 = m_exam.Trig;
    m_texts.Edit18 = m_exam.Glic;
    m_texts.txtMedico = m_exam.MedSol;
    m_texts.txtCRMSolicit = m_exam.CRMSol;
    m_texts.txtMedLaudo = m_exam.MedLaudo;
    m_texts.txtCRM = m_exam.CRMLaudo;
    m_texts.Edit17 = m_exam.Medicamentos;
    m_texts.Memo2 = m_exam.Laudo;
    m_texts.Memo1 = m_exam.Dados;
}

} // namespace quorvex
