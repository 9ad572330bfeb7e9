// The reports and data services on a PostgreSQL server, against a cluster the test run
// starts (tests/pg/cluster.sh): the same demo data gives the same output as on SQLite, values
// keep their types, and a server that is down, refuses the password, lacks a table or drops
// the connection gives a clear error naming it, exit status 1 and no output file.

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "basekit/Conexao.h"
#include "basekit/ExecutarSQL.h"
#include "basekit/Transacao.h"
#include "datakit/ClientDataSet.h"
#include "demo/DemoDatabase.h"
#include "rtl/Exception.h"
#include "support/CommandRun.h"

namespace {

using stock::test::CommandResult;
using stock::test::RunStockreportsShell;

namespace fs = std::filesystem;

std::string Quote(const std::string& text) { return "'" + text + "'"; }

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

// The cluster's connection string ("host=... port=... dbname=postgres user=stock"), or "".
std::string ClusterConnInfo() {
  std::ifstream in(std::string(PG_STATE_DIR) + "/conninfo");
  std::string line;
  std::getline(in, line);
  return line;
}

std::string WithDatabase(std::string conninfo, const std::string& database) {
  size_t at = conninfo.find("dbname=postgres");
  return conninfo.replace(at, 15, "dbname=" + database);
}

class Server : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    cluster_ = ClusterConnInfo();
    if (cluster_.empty()) return;
    char pattern[] = "/tmp/pgtest-XXXXXX";
    dir_ = mkdtemp(pattern);
    // A database of its own, with the demo data; the same data in an SQLite file.
    database_ = "stock_" + std::to_string(getpid());
    {
      TnConexao admin(cluster_, TnModoAbertura::LeituraEscrita);
      admin.ExecutarScript("DROP DATABASE IF EXISTS " + database_);
      admin.ExecutarScript("CREATE DATABASE " + database_);
    }
    server_ = WithDatabase(cluster_, database_);
    DemoOptions options;
    CreateDemoDatabase(server_, options);
    CreateDemoDatabase(dir_ + "/demo.db", options);
  }
  static void TearDownTestSuite() {
    if (!dir_.empty()) fs::remove_all(dir_);
    if (!database_.empty()) {
      TnConexao admin(cluster_, TnModoAbertura::LeituraEscrita);
      for (const std::string& name : {database_, database_ + "_livro"}) {
        admin.ExecutarScript("DROP DATABASE IF EXISTS " + name + " WITH (FORCE)");
      }
    }
  }
  void SetUp() override {
    if (cluster_.empty()) GTEST_SKIP() << "PostgreSQL server binaries not installed";
  }

  static std::string cluster_, database_, server_, dir_;
};
std::string Server::cluster_, Server::database_, Server::server_, Server::dir_;

// The first line where `got` (the server's) and `expected` (the file's) differ, for a failure.
std::string FirstDifference(const std::string& got, const std::string& expected) {
  std::istringstream a(got), b(expected);
  std::string la, lb;
  for (int line = 1;; ++line) {
    const bool ha = static_cast<bool>(std::getline(a, la)),
               hb = static_cast<bool>(std::getline(b, lb));
    if (!ha && !hb) return "same lines";
    if (!ha || !hb || la != lb) {
      return "line " + std::to_string(line) + ":\n  server: " + (ha ? la : "(end)") +
             "\n  file:   " + (hb ? lb : "(end)");
    }
  }
}

// Prints each (report, parameters) from the server `server` and from the SQLite file `file`,
// to text and to a trace, and expects the same output from both.
void ExpectSamePrints(const std::string& server, const std::string& file, const std::string& dir,
                      const std::vector<std::pair<std::string, std::string>>& prints) {
  for (const auto& [report, params] : prints) {
    for (const char* ext : {".txt", ".trace"}) {
      SCOPED_TRACE(report + " " + params + " " + ext);
      const std::string from_server = dir + "/server" + ext;
      const std::string from_file = dir + "/file" + ext;
      CommandResult on_server =
          RunStockreportsShell("print " + report + " --db " + Quote(server) + " " + params +
                               " --out " + from_server + " -q");
      ASSERT_EQ(on_server.status, 0) << on_server.output;
      CommandResult on_file = RunStockreportsShell("print " + report + " --db " + Quote(file) +
                                                   " " + params + " --out " + from_file + " -q");
      ASSERT_EQ(on_file.status, 0) << on_file.output;
      const std::string expected = ReadFile(from_file);
      EXPECT_FALSE(expected.empty());
      // The time of issue is the run's own: two runs a minute apart print different ones.
      const std::regex issued(R"((\d\d/\d\d/\d{4}) \d\d:\d\d)");
      const std::string got = std::regex_replace(ReadFile(from_server), issued, "$1 hh:mm");
      EXPECT_TRUE(got == std::regex_replace(expected, issued, "$1 hh:mm"))
          << FirstDifference(got, std::regex_replace(expected, issued, "$1 hh:mm"));
    }
  }
}

// The EFD file: the same bytes from the server as from the file, and checked against the server.
TEST_F(Server, EfdFileIsTheSameAndAgreesWithTheServer) {
  const std::string params =
      " -p pCodigoEmpresa=1 -p pCodigoEstab=1 -p pDataInventario=31/12/2026 --out ";
  CommandResult server =
      RunStockreportsShell("efd --db " + Quote(server_) + params + dir_ + "/efd-server.txt");
  ASSERT_EQ(server.status, 0) << server.output;
  CommandResult file =
      RunStockreportsShell("efd --db " + dir_ + "/demo.db" + params + dir_ + "/efd-file.txt");
  ASSERT_EQ(file.status, 0) << file.output;
  EXPECT_TRUE(ReadFile(dir_ + "/efd-server.txt") == ReadFile(dir_ + "/efd-file.txt"));
  CommandResult check =
      RunStockreportsShell("efd --db " + Quote(server_) + " --check " + dir_ + "/efd-server.txt");
  EXPECT_EQ(check.status, 0) << check.output;
}

// The rows of `sql` on `db`, one text per row with its values between bars.
std::vector<std::string> RowsOf(const std::string& db, const std::string& sql) {
  TnConexao conexao(db, TnModoAbertura::SomenteLeitura);
  SQLDataSetPtr rows(ExecutarSQL(sql, Variant::FromArray({}), true, false, -1, "", &conexao, true));
  std::vector<std::string> texts;
  for (rows->First(); !rows->GetEof(); rows->Next()) {
    std::string text;
    for (int i = 0; i < rows->FieldCount(); ++i) text += rows->Fields(i)->AsString() + "|";
    texts.push_back(text);
  }
  return texts;
}

TEST_F(Server, EveryReportPrintsTheSameAsFromSqlite) {
  ExpectSamePrints(
      server_, dir_ + "/demo.db", dir_,
      {{"stockItems", "-p pQuebra=1"},
       {"stockGroupTree", ""},
       {"stockItemsByAccount", "-p pQuebra=1"},
       {"stockCountSheet", "-p pInclUltimoCusto=1 -p pDataUltimoCusto=31/12/2026"},
       {"stockBalances", "-p pDataInicial=31/12/2026"},
       {"stockListing",
        "-p pModelo=1 -p pIncluirConta=1 -p pDataInicial=01/01/2026 -p pDataFinal=31/12/2026"},
       {"stockListing",
        "-p pModelo=0 -p pOrdem=1 -p pDataInicial=01/01/2026 -p pDataFinal=31/12/2026"}});
}

// The book's prints: its terms, and the register with its terms while it records the printed
// months in the book control (half a year, then the next half continuing the book; a book
// printed front and back). Both databases print alike and record alike.
TEST_F(Server, BookTermsAndTheRecordedRegisterPrintTheSameAsFromSqlite) {
  // Databases of their own, since recording changes them (dropped with the suite's).
  const std::string database = database_ + "_livro";
  {
    TnConexao admin(cluster_, TnModoAbertura::LeituraEscrita);
    admin.ExecutarScript("CREATE DATABASE " + database);
  }
  const std::string server = WithDatabase(cluster_, database);
  const std::string file = dir_ + "/livro.db";
  DemoOptions options;
  CreateDemoDatabase(server, options);
  CreateDemoDatabase(file, options);
  const std::string year = " -p pDataInicial=01/01/2026 -p pDataFinal=31/12/2026";
  const std::string recorded = " -p pImprimeTermos=1 -p pAtualizarControleLivro=1 --yes";
  ExpectSamePrints(
      server, file, dir_,
      {{"stockBookTerms", "-p pCodigoEmpresa=1 -p pNumeroLivro=4 -p pNumeroFolha=300" + year},
       {"stockBookTerms",
        "--definition taxBookTermsGraphicP1 -p pCodigoEmpresa=2 -p pAssinSocio=2 "
        "-p pNumeroFolha=400 -p pTermo=3 -p pImpTermo=1" +
            year},
       {"stockRegister",
        "-p pCodigoEmpresa=1 -p pCodigoEstab=1 -p pCompetInicial=01/01/2026 "
        "-p pCompetFinal=30/06/2026" +
            recorded},
       {"stockRegister",
        "-p pCodigoEmpresa=1 -p pCodigoEstab=1 -p pCompetInicial=01/07/2026 "
        "-p pCompetFinal=31/12/2026" +
            recorded},
       {"stockRegister",
        "-p pCodigoEmpresa=1 -p pCodigoEstab=2 -p pCompetInicial=01/01/2026 "
        "-p pCompetFinal=31/12/2026" +
            recorded},
       {"stockRegister",
        "-p pCodigoEmpresa=2 -p pCodigoEstab=1 -p pCompetInicial=01/01/2026 "
        "-p pCompetFinal=31/12/2026 -p pImprimeTermos=1"}});
  const std::string periods =
      "SELECT CODIGOEMPRESA, CODIGOESTAB, TIPOLIVRO, DATAINICIAL, DATAFINAL, NUMLIVRO, "
      "ULTIMAFOLHA, "
      "COMTERMOS FROM LIVROPERIODO ORDER BY CODIGOEMPRESA, CODIGOESTAB, TIPOLIVRO, DATAINICIAL";
  const std::vector<std::string> on_file = RowsOf(file, periods);
  EXPECT_GT(on_file.size(), RowsOf(dir_ + "/demo.db", periods).size());  // the runs recorded
  EXPECT_EQ(RowsOf(server, periods), on_file);
}

TEST_F(Server, ColumnsTakeTheServerTypesAndParametersAreBound) {
  SetConexaoPadrao(std::make_unique<TnConexao>(server_, TnModoAbertura::LeituraEscrita));
  SQLDataSetPtr ds(ExecutarSQL(
      "SELECT CAST(0.1 AS NUMERIC(15,4)) + CAST(0.2 AS NUMERIC(15,4)) AS SOMA, "
      "CAST('2026-01-31' AS DATE) AS DIA, CAST('2026-02-01 08:30:00' AS TIMESTAMP) AS MOMENTO, "
      "COUNT(*) AS QTD, MAX(E.NOMEEMPRESA) AS NOME, :texto AS TEXTO, :data AS DATA, "
      "CAST(NULL AS INTEGER) AS NADA, TRUE AS SIM "
      "FROM EMPRESA E WHERE E.CODIGOEMPRESA <= :codigo",
      VarArrayOf({Variant("O'Brien; drop table EMPRESA"), Variant::FromDate(EncodeDate(2026, 3, 4)),
                  Variant(2)}),
      true, false, -1, "", nullptr, true));
  const std::vector<std::pair<std::string, TFieldType>> types = {
      {"SOMA", ftFloat},   {"DIA", ftDate},     {"MOMENTO", ftDateTime},
      {"QTD", ftLargeint}, {"NOME", ftString},  {"TEXTO", ftString},
      {"DATA", ftString},  {"NADA", ftInteger}, {"SIM", ftBoolean}};
  for (const auto& [name, type] : types)
    EXPECT_EQ(ds->FieldByName(name)->GetDataType(), type) << name;
  EXPECT_EQ(ds->FieldByName("SOMA")->AsFloat(), 0.3);
  EXPECT_EQ(ds->FieldByName("DIA")->AsDateTime(), EncodeDate(2026, 1, 31));
  EXPECT_EQ(ds->FieldByName("MOMENTO")->AsString(), "01/02/2026 08:30:00");
  EXPECT_EQ(ds->FieldByName("QTD")->AsInteger(), 2);
  EXPECT_EQ(ds->FieldByName("TEXTO")->AsString(), "O'Brien; drop table EMPRESA");
  EXPECT_EQ(ds->FieldByName("DATA")->AsString(), "2026-03-04");
  EXPECT_TRUE(ds->FieldByName("NADA")->IsNull());
  EXPECT_TRUE(ds->FieldByName("SIM")->AsBoolean());

  // Parameters the server numbers itself are refused; an empty result keeps its columns.
  EXPECT_THROW(ExecutarSQL("SELECT * FROM EMPRESA WHERE CODIGOEMPRESA = $1", Variant(1), true,
                           false, -1, "", nullptr, true),
               Exception);
  SQLDataSetPtr none(ExecutarSQL("SELECT CODIGOEMPRESA FROM EMPRESA WHERE 1 = 0",
                                 Variant::FromArray({}), true, false, -1, "", nullptr, true));
  EXPECT_TRUE(none->IsEmpty());
  EXPECT_EQ(none->Fields(0)->GetDataType(), ftInteger);

  // The server's special numbers are no amounts: the run stops naming the column.
  for (const char* special : {"'NaN' AS NUMERIC", "'Infinity' AS DOUBLE PRECISION"}) {
    try {
      SQLDataSetPtr bad(ExecutarSQL(std::string("SELECT CAST(") + special + ") AS PRECO",
                                    Variant::FromArray({}), true, false, -1, "", nullptr, true));
      ADD_FAILURE() << special;
    } catch (const Exception& e) {
      EXPECT_NE(std::string(e.what()).find("Valor danificado na coluna"), std::string::npos)
          << e.what();
    }
  }

  // A write in a transaction that is not confirmed leaves nothing.
  {
    TnTransacao transacao(ConexaoPadrao(), true);
    EXPECT_EQ(ConexaoPadrao().ExecutarComando("UPDATE EMPRESA SET NOMEFANTASIA = :n", Variant("x")),
              3);  // every company of the demo
  }
  SQLDataSetPtr after(ExecutarSQL("SELECT COUNT(*) FROM EMPRESA WHERE NOMEFANTASIA = 'x'",
                                  Variant::FromArray({}), true, false, -1, "", nullptr, true));
  EXPECT_EQ(after->Fields(0)->AsInteger(), 0);
  SetConexaoPadrao(nullptr);
}

TEST_F(Server, LostConnectionIsReportedNamingTheServer) {
  TnConexao conexao(server_, TnModoAbertura::SomenteLeitura);
  SQLDataSetPtr pid(ExecutarSQL("SELECT pg_backend_pid()", Variant::FromArray({}), true, false, -1,
                                "", &conexao, true));
  TnConexao admin(cluster_, TnModoAbertura::LeituraEscrita);
  admin.ExecutarComando("SELECT pg_terminate_backend(:pid)", Variant(pid->Fields(0)->AsInteger()));
  try {
    SQLDataSetPtr lost(ExecutarSQL("SELECT COUNT(*) FROM PRODUTO", Variant::FromArray({}), true,
                                   false, -1, "", &conexao, true));
    FAIL() << "no error";
  } catch (const Exception& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find("servidor PostgreSQL"), std::string::npos) << message;
    EXPECT_NE(message.find(database_), std::string::npos) << message;
  }
}

TEST_F(Server, BadServersFailWithExitOneAndNoFile) {
  const std::string out = dir_ + "/bad.txt";
  // A port where nothing listens: the cluster's, plus one, is free unless very unlucky.
  std::string down = cluster_;
  size_t at = down.find("port=");
  const int port = std::stoi(down.substr(at + 5));
  down = "host=127.0.0.1 port=" + std::to_string(port == 65535 ? 1 : port + 1) + " dbname=x";
  std::string tcp =
      cluster_.substr(cluster_.find("port="), cluster_.find(" dbname") - cluster_.find("port="));
  struct Case {
    const char* what;
    std::string env, db, expected;
  };
  const std::vector<Case> cases = {
      {"server down", "", down, "Não foi possível conectar ao servidor PostgreSQL 127.0.0.1:"},
      {"wrong password", "PGPASSWORD=errada",
       "host=127.0.0.1 " + tcp + " dbname=postgres user=comsenha",
       "Não foi possível conectar ao servidor PostgreSQL 127.0.0.1:"},
      {"password in the target", "",
       "postgresql://comsenha:certa@127.0.0.1:" + std::to_string(port) + "/postgres", "PGPASSWORD"},
      {"missing table", "", cluster_, "servidor PostgreSQL"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CommandResult r = RunStockreportsShell(
        "print stockItems --db " + Quote(c.db) + " --out " + out + " -q", c.env);
    EXPECT_EQ(r.status, 1) << r.output;
    EXPECT_NE(r.output.find(c.expected), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("certa"), std::string::npos) << r.output;
    EXPECT_EQ(r.output.find("errada"), std::string::npos) << r.output;
    EXPECT_FALSE(fs::exists(out));
  }
}

// Two register prints of the same book at once: the second waits for the first's write lock
// (or fails with a clear message), so the recorded periods never overlap and their page numbers
// only grow.
TEST_F(Server, TwoRegisterRunsOnOneBookDoNotInterleaveTheirNumbering) {
  const std::string common =
      "print stockRegister --db " + Quote(server_) +
      " -p pCodigoEmpresa=1 -p pCodigoEstab=1 -p pAtualizarControleLivro=1 --yes -q";
  CommandResult first =
      RunStockreportsShell(common + " -p pCompetInicial=01/01/2026 -p pCompetFinal=30/06/2026" +
                           " --out " + dir_ + "/first.txt");
  ASSERT_EQ(first.status, 0) << first.output;
  for (int round = 0; round < 2; ++round) {
    const std::string a = dir_ + "/a" + std::to_string(round) + ".txt";
    const std::string b = dir_ + "/b" + std::to_string(round) + ".txt";
    const std::string command = "(env -u STOCK_PLUGIN_DIR -u STOCK_DEFINITION_DIR " +
                                std::string(STOCKREPORTS_EXE) + " " + common +
                                " -p pCompetInicial=01/07/2026 -p pCompetFinal=31/12/2026 --out " +
                                a + " > " + a + ".log 2>&1; echo $? > " + a +
                                ".rc) & "
                                "(env -u STOCK_PLUGIN_DIR -u STOCK_DEFINITION_DIR " +
                                std::string(STOCKREPORTS_EXE) + " " + common +
                                " -p pCompetInicial=01/07/2026 -p pCompetFinal=31/12/2026 --out " +
                                b + " > " + b + ".log 2>&1; echo $? > " + b + ".rc) & wait";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const std::string& run : {a, b}) {
      const std::string rc = ReadFile(run + ".rc");
      EXPECT_TRUE(rc == "0\n" || rc == "1\n") << rc << ReadFile(run + ".log");
      if (rc == "1\n") {
        EXPECT_NE(ReadFile(run + ".log").find("controle de livros"), std::string::npos);
        EXPECT_FALSE(fs::exists(run));
      }
    }
  }
  TnConexao conexao(server_, TnModoAbertura::SomenteLeitura);
  SQLDataSetPtr rows(ExecutarSQL(
      "SELECT DATAINICIAL, DATAFINAL, NUMLIVRO, ULTIMAFOLHA FROM LIVROPERIODO "
      "WHERE CODIGOEMPRESA = 1 AND CODIGOESTAB = 1 AND TIPOLIVRO = 11 ORDER BY DATAINICIAL",
      Variant::FromArray({}), true, false, -1, "", &conexao, true));
  ASSERT_GT(rows->RecordCount(), 1);
  TDateTime fim = 0;
  int64_t livro = 0, folha = 0;
  for (rows->First(); !rows->GetEof(); rows->Next()) {
    EXPECT_GT(rows->Fields(0)->AsDateTime(), fim);  // no period recorded twice
    const int64_t l = rows->Fields(2)->AsInteger(), f = rows->Fields(3)->AsInteger();
    EXPECT_TRUE(l > livro || (l == livro && f >= folha)) << l << "/" << f;
    fim = rows->Fields(1)->AsDateTime();
    livro = l;
    folha = f;
  }
}

}  // namespace
