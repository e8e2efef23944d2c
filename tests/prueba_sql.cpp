// Statements and the values beside them: the values that journal rows bring, bound to their
// statement's parameters against a real Firebird.
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "basedatos/sesion.h"
#include "basedatos/sql.h"
#include "tests/soporte/instalacion.h"

namespace velmora {
namespace {

using prueba::Acceso;

// The values that journal rows bring: a plain integer as an integer, anything else as its
// text as it is.
TEST(ValoresEnSentencias, SoloUnEnteroLlanoVaComoEntero) {
    struct Caso {
        std::string valor;
        Valor esperado;
    } casos[] = {
        {"12", Valor(int64_t{12})},
        {"-7", Valor(int64_t{-7})},
        {"12 ", Valor(int64_t{12})},
        {"", Valor("")},
        {"1 OR 1=1", Valor("1 OR 1=1")},
        {"7' ", Valor("7' ")},
        {"1.5", Valor("1.5")},
        {"1234567890123456789", Valor("1234567890123456789")},
        {"-999999999999999999", Valor(int64_t{-999999999999999999})},
    };
    for (const auto& c : casos) EXPECT_EQ(ValorLlano(c.valor), c.esperado) << c.valor;
}

TEST(CodigoDeDocumento, ElNumeroSonLosUltimosSeisCaracteres) {
    struct Caso {
        std::string codigo, prefijo, numero;
    } casos[] = {
        {"FV000123", "FV", "000123"},
        {"000123", "", "000123"},
        {"123", "", "123"},
        {"O'B000001", "O'B", "000001"},
        {"", "", ""},
    };
    for (const auto& c : casos) {
        CodigoDocumento cod = PartirCodigo(c.codigo);
        EXPECT_EQ(cod.prefijo, c.prefijo) << c.codigo;
        EXPECT_EQ(cod.numero, c.numero) << c.codigo;
    }
}

// A table of the columns that journal values meet: a short code, a number of fixed length,
// an amount of four decimals, a date.
class ValoresLigados : public ::testing::TestWithParam<Acceso> {
  protected:
    void SetUp() override {
        ubicacion_ = instalacion_.compania(GetParam(), "001");
        prueba::EjecutarSql(ubicacion_, {"CREATE TABLE LIGADOS (ID INTEGER NOT NULL PRIMARY KEY, "
                                         "CODIGO VARCHAR(14), NUMERO CHAR(6), NOMBRE VARCHAR(60), "
                                         "IMPORTE NUMERIC(18,4), FECHA DATE)",
                                         "COMMIT", "GRANT ALL ON LIGADOS TO PUBLIC"});
        sesion_.ubicacion(ubicacion_);
        sesion_.usuario(prueba::kUsuario);
        sesion_.clave(prueba::kClave);
        sesion_.conectar();
    }

    // An origin-style session on the test's database.
    void conectar(SesionOrigen& origen) const {
        origen.ubicacion(ubicacion_);
        origen.usuario(prueba::kUsuario);
        origen.clave(prueba::kClave);
        origen.conectar();
    }

    // The rows that a select with its values gives, read through an origin-style query.
    std::vector<std::vector<Valor>> Leer(const Sql& sentencia) {
        SesionOrigen origen("DbCia");
        conectar(origen);
        Transaccion t(origen, "Tr");
        Consulta q(t, "QCopia");
        q.texto(sentencia);
        q.abrir();
        std::vector<std::vector<Valor>> filas;
        for (; !q.fin(); q.siguiente()) {
            std::vector<Valor> fila;
            for (int i = 0; i < q.cantidadCampos(); ++i) fila.push_back(q.valor(i));
            filas.push_back(std::move(fila));
        }
        return filas;
    }

    prueba::Instalacion instalacion_;
    std::string ubicacion_;
    SesionDestino sesion_{"DBEnvio"};
};

TEST_P(ValoresLigados, UnTextoConComillasYBytesDeWindows1252VaYVuelveByteAByte) {
    const std::string nombre = "O'Brien \"y\" '' caf\xE9 \x80\x9F\xA0\xD1\xFF -- ; /* ?";
    sesion_.ejecutar({"INSERT INTO LIGADOS (ID, NOMBRE) VALUES (?, ?)", {1, nombre}});

    const auto filas = Leer({"SELECT ID, NOMBRE FROM LIGADOS WHERE NOMBRE = ?", {nombre}});
    ASSERT_EQ(filas.size(), 1u);
    EXPECT_EQ(filas[0][0], Valor(int64_t{1}));
    EXPECT_EQ(filas[0][1].comoTexto(), nombre);
}

TEST_P(ValoresLigados, UnTextoMasLargoQueSuColumnaNoHallaFilaNiFalla) {
    sesion_.ejecutar({"INSERT INTO LIGADOS (ID, CODIGO, NUMERO) VALUES (1, 'FV', '000001')"});
    // As a journal's code of twenty characters meets a prefix of fourteen and a number of six.
    const Sql busqueda{std::string("SELECT ID FROM LIGADOS WHERE CODIGO = ") + kTextoComparado +
                           " AND NUMERO = " + kTextoComparado,
                       {"ABCDEFGHIJKLMNOPQRST", "0000012"}};
    std::vector<std::vector<Valor>> filas;
    EXPECT_NO_THROW(filas = Leer(busqueda));
    EXPECT_TRUE(filas.empty());
    // The blanks at the end of a fixed-length value do not make it longer.
    EXPECT_EQ(Leer({busqueda.texto, {"FV", "000001   "}}).size(), 1u);
}

TEST_P(ValoresLigados, UnDecimalDeMasEscalaQueSuColumnaSeRedondea) {
    sesion_.ejecutar({"INSERT INTO LIGADOS (ID, IMPORTE) VALUES (?, ?)", {1, Decimal{123456, -5}}});
    sesion_.ejecutar(
        {"INSERT INTO LIGADOS (ID, IMPORTE) VALUES (?, ?)", {2, Decimal{-987654321, -7}}});
    sesion_.ejecutar({"INSERT INTO LIGADOS (ID, IMPORTE) VALUES (?, ?)", {3, Valor::moneda(5)}});
    EXPECT_EQ(
        Leer({"SELECT IMPORTE FROM LIGADOS ORDER BY ID"}),
        (std::vector<std::vector<Valor>>{
            {Valor(Decimal{12346, -4})}, {Valor(Decimal{-987654, -4})}, {Valor(Decimal{5, -4})}}));
    // A value of more scale compared with the column is taken at the column's.
    EXPECT_EQ(Leer({"SELECT ID FROM LIGADOS WHERE IMPORTE = ?", {Decimal{123456, -5}}}).size(), 1u);
}

TEST_P(ValoresLigados, UnNuloVaComoNulo) {
    sesion_.ejecutar({"INSERT INTO LIGADOS (ID, NOMBRE, IMPORTE, FECHA) VALUES (?, ?, ?, ?)",
                      {1, Valor(), Valor(), Valor()}});
    sesion_.ejecutar({"INSERT INTO LIGADOS (ID, NOMBRE, IMPORTE, FECHA) VALUES (?, ?, ?, ?)",
                      {2, "dos", Decimal{1, 0}, Fecha{2026, 3, 2}}});
    EXPECT_EQ(Leer({"SELECT ID, NOMBRE, IMPORTE, FECHA FROM LIGADOS WHERE ID = ?", {1}}),
              (std::vector<std::vector<Valor>>{{Valor(int64_t{1}), Valor(), Valor(), Valor()}}));
    // A null compared with `=` is true nowhere, as a NULL written in the text.
    EXPECT_TRUE(Leer({"SELECT ID FROM LIGADOS WHERE NOMBRE = ?", {Valor()}}).empty());
    EXPECT_EQ(Leer({"SELECT ID FROM LIGADOS WHERE NOMBRE IS NOT DISTINCT FROM ?", {Valor()}}),
              (std::vector<std::vector<Valor>>{{Valor(int64_t{1})}}));
}

// Every way of giving a statement refuses a count of values other than its marks', naming the
// statement, before anything runs.
TEST_P(ValoresLigados, OtraCantidadDeValoresQueDeMarcasEsUnErrorClaro) {
    const std::string dos = "SELECT ID FROM LIGADOS WHERE ID = ? OR ID = ?";
    auto mensaje = [](const std::function<void()>& hacer) {
        try {
            hacer();
        } catch (const std::invalid_argument& e) {
            return std::string(e.what());
        }
        return std::string("nothing raised");
    };
    EXPECT_EQ(mensaje([&] {
                  Leer({dos, {1}});
              }),
              "The statement has 2 parameters and was given 1 value: " + dos);
    EXPECT_EQ(mensaje([&] { Leer({dos}); }),
              "The statement has 2 parameters and was given 0 values: " + dos);
    EXPECT_EQ(mensaje([&] {
                  Leer({"SELECT ID FROM LIGADOS", {1}});
              }),
              "The statement has 0 parameters and was given 1 value: SELECT ID FROM LIGADOS");
    EXPECT_EQ(mensaje([&] {
                  sesion_.ejecutar({"INSERT INTO LIGADOS (ID, NOMBRE) VALUES (?, ?)", {1, "a", 2}});
              }),
              "The statement has 2 parameters and was given 3 values: INSERT INTO LIGADOS (ID, "
              "NOMBRE) VALUES (?, ?)");
    ProveedorAplicacion proveedor(nullptr, "PDestino");
    ConjuntoEditable conjunto(nullptr, "CDestino", proveedor, sesion_);
    conjunto.texto(dos, {1, 2, 3});
    EXPECT_EQ(mensaje([&] { conjunto.abrir(); }),
              "The statement has 2 parameters and was given 3 values: " + dos);

    SesionOrigen origen("DbCia");
    conectar(origen);
    Transaccion t(origen, "Tr");
    Consulta q(t, "QAuditor");
    q.texto(dos, {1});
    EXPECT_EQ(mensaje([&] { q.abrirFlujo(); }),
              "The statement has 2 parameters and was given 1 value: " + dos);
    EXPECT_EQ(mensaje([&] { q.ejecutar(); }),
              "The statement has 2 parameters and was given 1 value: " + dos);
    EXPECT_TRUE(Leer({"SELECT ID FROM LIGADOS"}).empty()) << "nothing was written";
}

INSTANTIATE_TEST_SUITE_P(Accesos, ValoresLigados,
                         ::testing::Values(Acceso::Embebido, Acceso::Servidor),
                         [](const auto& info) { return prueba::NombreAcceso(info.param); });

}  // namespace
}  // namespace velmora
