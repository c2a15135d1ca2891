#include "storage/tableschema.h"

#include "measurement/pointtable.h"
#include "storage/examfield.h"

namespace quorvex {

namespace {

ColumnDef text(const char* name, int width)
{
    return {QString::fromUtf8(name), ColumnKind::Text, width};
}
ColumnDef column(const char* name, ColumnKind kind)
{
    return {QString::fromUtf8(name), kind, 0};
}

// The column of a field of the open exam.
ColumnDef column(ExamFieldId id)
{
    const ExamField& f = ExamField::of(id);
    return {f.columnName(), f.kind, f.columnWidth};
}

TableDef makeCadastro()
{
    using enum ExamFieldId;
    TableDef t;
    t.name = QStringLiteral("Cadastro");
    t.key = QStringLiteral("idPaciente");
    t.columns = {
        column("idPaciente", ColumnKind::Counter),
        column(Nome),
        column(Sexo),
        column(Nascimento),
        column(CPF),
        column(Endereco),
    };
    return t;
}

TableDef makePaciente()
{
    using enum ExamFieldId;
    TableDef t;
    t.name = QStringLiteral("Paciente");
    t.key = QStringLiteral("Registro");
    t.columns = {column("Registro", ColumnKind::Counter), column("idPaciente", ColumnKind::Integer)};
    for (ExamFieldId id : {Exame, Idade, Peso, Altura, Sistolica, Diastolica, Trig, Glic, CLDL, CHDL, CT})
        t.columns.push_back(column(id));
    // Present in the table; the program neither reads nor writes them.
    for (const char* n : {"Ureia", "Crec", "Potassio"})
        t.columns.push_back(text(n, 3));
    for (ExamFieldId id : {Dados, Medicamentos, MedSol, CRMSol, MedLaudo, CRMLaudo, DataColeta, HoraColeta,
                           DataLaudo, HoraLaudo})
        t.columns.push_back(column(id));
    using enum Interval;
    for (Interval i : {P, PRi, QRS, QT, QTc, SAP, SAQRS, SAT, FC, RR})
        t.columns.push_back(text(kIntervalColumns[i], kMeasuredValueWidth));
    using enum Lead;
    for (Lead k : {D1, D2, D3, aVR, aVF, aVL, V1, V2, V3, V4, V5, V6})
        t.columns.push_back(text(kStColumns[k], kMeasuredValueWidth));
    for (const PointTable::Row row : {PointTable::X, PointTable::Y}) {
        for (int slot : kStoredPointSlots)
            t.columns.push_back(column(PointTable::slotName(row, slot), ColumnKind::Integer));
    }
    t.columns.push_back(column(Laudo));
    t.columns.push_back(text("CRCOriginal", 255));
    t.columns.push_back(text("CRCLaudo", 255));
    t.columns.push_back(column("DataModificacao", ColumnKind::Date));
    t.columns.push_back(column("HoraModificacao", ColumnKind::Time));
    t.columns.push_back(text("UsuarioModificacao", 50));
    t.columns.push_back(column(NomeColeta));
    t.columns.push_back(column("Curva", ColumnKind::Bytes));
    t.columns.push_back(column(Filtro));
    t.columns.push_back(column(Ganho));
    return t;
}

TableDef makeUsuarios()
{
    TableDef t;
    t.name = QStringLiteral("Usuarios");
    t.key = QStringLiteral("Registro");
    t.columns = {
        column("Registro", ColumnKind::Counter),
        text("Nome", 50),
        text("Perfil", 10),
        text("Nascimento", 10),
        text("CPF", 15),
        text("CRM", 15),
        text("Telefone", 15),
        text("Login", 50),
        // Wide enough for a salted password hash rather than the password itself.
        text("Senha", 255),
        text("Email", 50),
        text("OBS", 255),
    };
    return t;
}

} // namespace

QString quotedName(const QString& name)
{
    QString escaped = name;
    escaped.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + escaped + QLatin1Char('"');
}

int TableDef::columnIndex(const QString& column) const
{
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].name == column)
            return int(i);
    }
    return -1;
}

const TableDef& TableDef::cadastro()
{
    static const TableDef t = makeCadastro();
    return t;
}

const TableDef& TableDef::paciente()
{
    static const TableDef t = makePaciente();
    return t;
}

const TableDef& TableDef::usuarios()
{
    static const TableDef t = makeUsuarios();
    return t;
}

} // namespace quorvex
