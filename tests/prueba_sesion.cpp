// The session layer against a real Firebird, embedded and through the local server: origin
// snapshots, the apply of an editable result set and the positional copy.
#include <gtest/gtest.h>

#include <optional>

#include "basedatos/sesion.h"
#include "tests/soporte/instalacion.h"

namespace velmora {
namespace {

using prueba::Acceso;
using prueba::Consultar;
using prueba::EjecutarSql;

// Source and target share their column order; the target keeps amounts with 4 decimals.
const std::vector<std::string> kTablas = {
    "CREATE TABLE ORIGEN (ID INTEGER NOT NULL PRIMARY KEY, IMPORTE NUMERIC(18,6), "
    "CANTIDAD INTEGER, NOMBRE VARCHAR(20), CODIGO CHAR(5), NOTA BLOB SUB_TYPE TEXT, "
    "FOTO BLOB, FECHA DATE, HORA TIME, MOMENTO TIMESTAMP, FACTOR DOUBLE PRECISION)",
    "CREATE TABLE DESTINO (ID INTEGER NOT NULL PRIMARY KEY, IMPORTE NUMERIC(18,4), "
    "CANTIDAD INTEGER, NOMBRE VARCHAR(20), CODIGO CHAR(5), NOTA BLOB SUB_TYPE TEXT, "
    "FOTO BLOB, FECHA DATE, HORA TIME, MOMENTO TIMESTAMP, FACTOR DOUBLE PRECISION)",
    "CREATE TABLE DESTINO_ANCHO (ID INTEGER NOT NULL, IMPORTE NUMERIC(18,4), CANTIDAD INTEGER, "
    "NOMBRE VARCHAR(20), CODIGO CHAR(5), NOTA BLOB SUB_TYPE TEXT, FOTO BLOB, FECHA DATE, "
    "HORA TIME, MOMENTO TIMESTAMP, FACTOR DOUBLE PRECISION, EXTRA INTEGER)",
    "CREATE TABLE SIN_CLAVE (GRUPO INTEGER, ESTADO VARCHAR(10))",
    // The columns of DESTINO in another order, the key not first.
    "CREATE TABLE DESTINO_REVUELTO (NOMBRE VARCHAR(20), IMPORTE NUMERIC(18,4), "
    "ID INTEGER NOT NULL PRIMARY KEY, FACTOR DOUBLE PRECISION, CANTIDAD INTEGER, CODIGO CHAR(5), "
    "NOTA BLOB SUB_TYPE TEXT, FOTO BLOB, FECHA DATE, HORA TIME, MOMENTO TIMESTAMP)",
    "COMMIT",
    "GRANT ALL ON ORIGEN TO PUBLIC",
    "GRANT ALL ON DESTINO TO PUBLIC",
    "GRANT ALL ON DESTINO_ANCHO TO PUBLIC",
    "GRANT ALL ON SIN_CLAVE TO PUBLIC",
    "GRANT ALL ON DESTINO_REVUELTO TO PUBLIC",
};

// Builds a 256-byte string with each byte value from 0 to 255 once, in ascending order. A blob
// round trip of it shows that no byte is altered or cut off, the zero byte included.
std::string TodosLosBytes() {
    std::string b;
    for (int i = 0; i < 256; ++i) b += char(i);
    return b;
}

// Holds what the fixture's apply-failure hook receives, one error and one update type per call, in
// the order the failures came. The two vectors grow together, so index i of each describes the
// same failure.
struct Errores {
    std::vector<ErrorBaseDatos> vistos;
    std::vector<TipoActualizacion> tipos;
};

// Runs once for each access mode given at instantiation. Each run gets a freshly made company
// location holding the tables and grants of kTablas, so no rows carry over between tests.
class Sesiones : public ::testing::TestWithParam<Acceso> {
  protected:
    void SetUp() override {
        // The location is made for this run's access mode, and the tables are created in it before
        // any session connects.
        ubicacion_ = instalacion_.compania(GetParam(), "001");
        EjecutarSql(ubicacion_, kTablas);
    }

    // Location, user and password are set before conectar on any connection, source or target; the
    // tests call this on destino_ before their first Destino.
    void Conectar(Conexion& c) {
        c.ubicacion(ubicacion_);
        c.usuario(prueba::kUsuario);
        c.clave(prueba::kClave);
        c.conectar();
    }

    // A target result set whose apply errors are recorded.
    std::unique_ptr<ConjuntoEditable> Destino(const Sql& sentencia) {
        // Every set made here is bound to the same provider and target session, so all of them
        // report apply failures through one hook.
        auto c = std::make_unique<ConjuntoEditable>(nullptr, "CDestino", proveedor_, destino_);
        // The hook is reassigned on each call, but every assignment records into the same
        // errores_. It answers Abortar, and the tests below then see aplicar return 1 and find a
        // single recorded error for each failed apply.
        proveedor_.alFallarActualizacion = [this](ProveedorAplicacion&, ConjuntoEditable&,
                                                  const ErrorBaseDatos& e, TipoActualizacion t) {
            errores_.vistos.push_back(e);
            errores_.tipos.push_back(t);
            return RespuestaError::Abortar;
        };
        c->texto(sentencia);
        // The set is opened before it is returned, so callers read vacio, cantidadRegistros or
        // values straight away.
        c->abrir();
        return c;
    }

    prueba::Instalacion instalacion_;
    std::string ubicacion_;
    // The target session shared by every Destino set and by the group and entry objects of the
    // grouped tests.
    SesionDestino destino_{"DBEnvio"};
    ProveedorAplicacion proveedor_{nullptr, "PDestino"};
    Errores errores_;
};

TEST_P(Sesiones, CopiarCamposLlevaCadaValorPorPosicion) {
    // Kept as the reference both for writing FOTO and for checking DESTINO's position 6
    // afterwards.
    const std::string bytes = TodosLosBytes();
    // Row 1 fills every column but FOTO, which is written separately. Row 2 has only its key, so
    // the copy of an all-null row is checked too.
    EjecutarSql(ubicacion_, {"INSERT INTO ORIGEN VALUES (1, 12.345678, 7, 'Caf\xE9 \x80', 'ab', "
                             "'nota', NULL, '2026-03-01', '13:45:10', '2026-03-01 13:45:10', 0.5)",
                             "INSERT INTO ORIGEN (ID) VALUES (2)"});
    {  // The binary blob with every byte value goes in through a parameter of our own.
        Conectar(destino_);
        // The set is opened on ORIGEN itself, so this apply updates source row 1 in place before
        // it is copied. aplicar returning 0 means no failure reached the hook.
        auto c = Destino("SELECT * FROM ORIGEN WHERE ID = 1");
        c->editar();
        c->asignar("FOTO", Valor(Blob{bytes}));
        c->publicar();
        ASSERT_EQ(c->aplicar(), 0);
    }

    // The source reads through its own transaction and one query, which is reopened with new text
    // for each id.
    SesionOrigen origen("DbCia");
    Conectar(origen);
    Transaccion trcia(origen, "Trcia");
    Consulta qcopia(trcia, "QCopia");
    for (int id : {1, 2}) {
        qcopia.texto("select * from origen where id = " + std::to_string(id));
        qcopia.abrir();
        // The target selects the id about to be copied. It opens empty (checked by vacio), and
        // insertar starts the new row.
        auto c = Destino("SELECT * FROM DESTINO WHERE ID = " + std::to_string(id));
        ASSERT_TRUE(c->vacio());
        c->insertar();
        // Starting at 0 copies the key as well. DESTINO has ORIGEN's columns in the same order, so
        // positions match one to one.
        CopiarCampos(qcopia, *c, 0);
        c->publicar();
        ASSERT_EQ(c->aplicar(), 0);
        EXPECT_EQ(c->valor(0).comoEntero(), id) << "the posted row stays readable";
    }

    // Read through another connection and by ordinal, so each index below is DESTINO's column
    // order: 0 is ID, 1 IMPORTE and so on, up to 10 FACTOR.
    auto filas = Consultar(ubicacion_, "SELECT * FROM DESTINO ORDER BY ID");
    ASSERT_EQ(filas.size(), 2u);
    const auto& lleno = filas[0];
    // Decimal{123457, -4} stands for 123457 × 10^-4 = 12.3457. The dropped digits 78 are above
    // half, so the value is rounded up, not truncated to 12.3456.
    EXPECT_EQ(lleno[1], Valor(Decimal{123457, -4})) << "12.345678 arrives as 12.3457";
    EXPECT_EQ(lleno[2], Valor(int64_t{7}));
    EXPECT_EQ(lleno[3], Valor("Caf\xE9 \x80")) << "Windows-1252 bytes unchanged";
    EXPECT_EQ(lleno[4], Valor("ab   ")) << "CHAR keeps its padding";
    EXPECT_EQ(lleno[5], Valor(Blob{"nota"}));
    EXPECT_EQ(lleno[6], Valor(Blob{bytes}));
    EXPECT_EQ(lleno[7], Valor(Fecha{2026, 3, 1}));
    EXPECT_EQ(lleno[8], Valor(Hora{13, 45, 10, 0}));
    EXPECT_EQ(lleno[9], Valor(FechaHora{{2026, 3, 1}, {13, 45, 10, 0}}));
    EXPECT_EQ(lleno[10], Valor(0.5));

    const auto& vacio = filas[1];
    // Decimal{0, -4} is zero at the column's scale of 4.
    EXPECT_EQ(vacio[1], Valor(Decimal{0, -4})) << "a null reaches an exact numeric as 0";
    // The loop starts at 2 because position 0 is the key and position 1 is the zero checked above.
    // Text, blob, date, time and float columns all stay null.
    for (int p = 2; p <= 10; ++p) EXPECT_TRUE(vacio[p].esNulo()) << "position " << p;
}

TEST_P(Sesiones, UnaFilaCambiadaPorOtroUsuarioNoSeEncuentra) {
    EjecutarSql(ubicacion_, {"INSERT INTO DESTINO (ID, NOMBRE) VALUES (1, 'leido')"});
    Conectar(destino_);
    // The set reads the row while NOMBRE is 'leido' and keeps that as the row's original value.
    auto c = Destino("SELECT * FROM DESTINO WHERE ID = 1");
    ASSERT_FALSE(c->vacio());
    // Another connection commits a change after the read, so the row no longer matches what the
    // set holds.
    EjecutarSql(ubicacion_, {"UPDATE DESTINO SET NOMBRE = 'del otro' WHERE ID = 1"});

    c->editar();
    c->asignar("NOMBRE", Valor("mio"));
    c->publicar();
    // One failure is reported, typed Modificar, and the other user's committed value is left as it
    // was.
    EXPECT_EQ(c->aplicar(), 1);

    ASSERT_EQ(errores_.vistos.size(), 1u);
    EXPECT_EQ(errores_.vistos[0].mensaje(), "Registro no encontrado o cambiado por otro usuario");
    EXPECT_EQ(errores_.tipos[0], TipoActualizacion::Modificar);
    EXPECT_EQ(Consultar(ubicacion_, "SELECT NOMBRE FROM DESTINO")[0][0], Valor("del otro"));
}

TEST_P(Sesiones, UnaActualizacionDeDosFilasSeDeshace) {
    // SIN_CLAVE has no key, and these two rows are identical, so any update that locates a row by
    // its values matches both.
    EjecutarSql(ubicacion_, {"INSERT INTO SIN_CLAVE VALUES (1, 'igual')",
                             "INSERT INTO SIN_CLAVE VALUES (1, 'igual')"});
    Conectar(destino_);
    auto c = Destino("SELECT * FROM SIN_CLAVE");
    c->editar();
    // Position 1 is ESTADO, since GRUPO is SIN_CLAVE's first column.
    c->asignar(1, Valor("nuevo"));
    c->publicar();
    // The update is reported as one failure and undone, which is why both rows still read 'igual'.
    EXPECT_EQ(c->aplicar(), 1);

    ASSERT_EQ(errores_.vistos.size(), 1u);
    EXPECT_EQ(errores_.vistos[0].mensaje(),
              "La actualizaci\xF3n afect\xF3 a m\xE1s de un registro.");
    auto filas = Consultar(ubicacion_, "SELECT ESTADO FROM SIN_CLAVE");
    ASSERT_EQ(filas.size(), 2u);
    EXPECT_EQ(filas[0][0], Valor("igual"));
    EXPECT_EQ(filas[1][0], Valor("igual"));
}

TEST_P(Sesiones, UnaClaveRepetidaDeshaceTodaLaAplicacion) {
    EjecutarSql(ubicacion_, {"INSERT INTO DESTINO (ID) VALUES (1)"});
    Conectar(destino_);
    // No row has ID 0, so the set starts empty and holds only the two rows inserted below until
    // aplicar.
    auto c = Destino("SELECT * FROM DESTINO WHERE ID = 0");
    for (int id : {5, 1}) {  // the first is new, the second repeats a key
        c->insertar();
        c->asignar(0, Valor(id));
        c->publicar();
    }
    EXPECT_EQ(c->aplicar(), 1);

    ASSERT_EQ(errores_.vistos.size(), 1u);
    EXPECT_EQ(errores_.vistos[0].codigo(), 335544665) << "isc_unique_key_violation";
    EXPECT_NE(errores_.vistos[0].mensaje().find("violation of PRIMARY or UNIQUE KEY"),
              std::string::npos);
    EXPECT_EQ(errores_.tipos[0], TipoActualizacion::Insertar);
    // A count of 1 means that the insert of ID 5, which would succeed on its own, was undone
    // together with the failing one.
    EXPECT_EQ(Consultar(ubicacion_, "SELECT COUNT(*) FROM DESTINO")[0][0], Valor(int64_t{1}));
}

TEST_P(Sesiones, UnDestinoConUnaColumnaMasNoSeCopia) {
    EjecutarSql(ubicacion_, {"INSERT INTO ORIGEN (ID) VALUES (1)"});
    SesionOrigen origen("DbCia");
    Conectar(origen);
    Transaccion trcia(origen, "Trcia");
    Consulta qcopia(trcia, "QCopia");
    qcopia.texto("select * from origen where id = 1");
    qcopia.abrir();
    Conectar(destino_);
    // DESTINO_ANCHO has every column of ORIGEN plus EXTRA at the end. CopiarCampos must throw
    // ErrorEntrada naming the column, and reaching ADD_FAILURE means it copied instead.
    auto c = Destino("SELECT * FROM DESTINO_ANCHO");
    c->insertar();
    try {
        CopiarCampos(qcopia, *c, 0);
        ADD_FAILURE() << "copied";
    } catch (const ErrorEntrada& e) {
        EXPECT_EQ(e.mensaje(),
                  "La tabla DESTINO_ANCHO del destino no tiene las columnas de la del origen: "
                  "falta EXTRA en el origen.");
    }
}

// The same columns in another order: each value goes to the column of its name, and once
// copied the target's positions are the source's, for a new row and for a row read before.
TEST_P(Sesiones, CopiarCamposLlevaCadaValorASuColumnaPorNombre) {
    // Row 3 exists only in the target, for the edit case below. IDs 1 and 2 exist only in the
    // source.
    EjecutarSql(ubicacion_, {"INSERT INTO ORIGEN (ID, IMPORTE, NOMBRE, CODIGO, FACTOR) VALUES "
                             "(1, 12.345678, 'uno', 'ab', 0.5)",
                             "INSERT INTO ORIGEN (ID) VALUES (2)",
                             "INSERT INTO DESTINO_REVUELTO (ID, NOMBRE) VALUES (3, 'viejo')"});
    SesionOrigen origen("DbCia");
    Conectar(origen);
    Transaccion trcia(origen, "Trcia");
    Consulta qcopia(trcia, "QCopia");
    Conectar(destino_);
    for (int id : {1, 2}) {
        qcopia.texto("select * from origen where id = " + std::to_string(id));
        qcopia.abrir();
        auto c = Destino("SELECT * FROM DESTINO_REVUELTO WHERE ID = " + std::to_string(id));
        c->insertar();
        CopiarCampos(qcopia, *c, 0);
        // After the copy, position 0 is ID and position 3 is NOMBRE, as in ORIGEN. In the table's
        // own order NOMBRE is first and ID third.
        EXPECT_EQ(c->campo(0).columna, "ID");
        EXPECT_EQ(c->campo(3).columna, "NOMBRE");
        c->publicar();
        ASSERT_EQ(c->aplicar(), 0);
        EXPECT_EQ(c->valor(0).comoEntero(), id);
    }
    // A row read before the copy: every column but the first (the key) comes from the source,
    // and the update finds the row by the values it had.
    qcopia.texto("select * from origen where id = 1");
    qcopia.abrir();
    auto c = Destino("SELECT * FROM DESTINO_REVUELTO WHERE ID = 3");
    ASSERT_FALSE(c->vacio());
    // 'viejo' at position 0 shows that position 0 is still NOMBRE here.
    EXPECT_EQ(c->valor(0), Valor("viejo")) << "the table's own order until a copy";
    c->editar();
    // Starting at 1 skips position 0, which after the copy is the key. Row 3 keeps ID 3 and takes
    // every other value of source row 1.
    CopiarCampos(qcopia, *c, 1);
    c->publicar();
    ASSERT_EQ(c->aplicar(), 0);
    EXPECT_TRUE(errores_.vistos.empty());

    // Row 2 has only IMPORTE set, to zero at scale 4, as with the all-null row of the first copy.
    // CANTIDAD was never given a value, so it is null in all three rows.
    EXPECT_EQ(Consultar(ubicacion_,
                        "SELECT ID, NOMBRE, IMPORTE, CODIGO, FACTOR, CANTIDAD FROM "
                        "DESTINO_REVUELTO ORDER BY ID"),
              (std::vector<std::vector<Valor>>{
                  {Valor(int64_t{1}), Valor("uno"), Valor(Decimal{123457, -4}), Valor("ab   "),
                   Valor(0.5), Valor()},
                  {Valor(int64_t{2}), Valor(), Valor(Decimal{0, -4}), Valor(), Valor(), Valor()},
                  {Valor(int64_t{3}), Valor("uno"), Valor(Decimal{123457, -4}), Valor("ab   "),
                   Valor(0.5), Valor()}}));
}

TEST_P(Sesiones, BorrarYReleerDespuesDeAplicar) {
    EjecutarSql(ubicacion_, {"INSERT INTO DESTINO (ID, NOMBRE) VALUES (1, 'uno')",
                             "INSERT INTO DESTINO (ID, NOMBRE, NOTA) VALUES (2, 'dos', 'larga')"});
    Conectar(destino_);
    // ORDER BY ID puts 'uno' first, so siguiente moves to row 2, the one with a NOTA blob.
    auto c = Destino("SELECT * FROM DESTINO ORDER BY ID");
    EXPECT_EQ(c->cantidadRegistros(), 2);
    c->siguiente();
    c->borrar();  // found by every column but the blob
    EXPECT_EQ(c->aplicar(), 0);
    EXPECT_TRUE(errores_.vistos.empty());
    // The set is still usable after aplicar: primero and valor read the remaining row.
    c->primero();
    EXPECT_EQ(c->valor("NOMBRE"), Valor("uno"));
    EXPECT_EQ(Consultar(ubicacion_, "SELECT ID FROM DESTINO"),
              (std::vector<std::vector<Valor>>{{Valor(int64_t{1})}}));
}

TEST_P(Sesiones, UnCampoRequeridoSinValorVaAlGanchoDeLaFila) {
    Conectar(destino_);
    // No row has ID 0, so insertar starts from an empty set.
    auto c = Destino("SELECT * FROM DESTINO WHERE ID = 0");
    std::vector<std::string> vistos;
    // The hook receives the error raised at post time. Answering Abortar makes publicar throw
    // AbortoSilencioso, and the message gathered here is the one checked.
    c->alFallarPublicar = [&](ConjuntoEditable&, const ErrorBaseDatos& e) {
        vistos.push_back(e.mensaje());
        return RespuestaError::Abortar;
    };
    c->insertar();
    // ID is NOT NULL and is never assigned, so the post cannot go through.
    c->asignar("NOMBRE", Valor("sin id"));
    EXPECT_THROW(c->publicar(), AbortoSilencioso);
    EXPECT_EQ(vistos, std::vector<std::string>{"Field 'ID' must have a value"});
}

TEST_P(Sesiones, ElOrigenLeeUnaInstantaneaYConfirmaAlDesconectar) {
    EjecutarSql(ubicacion_, {"INSERT INTO ORIGEN (ID, NOMBRE) VALUES (1, 'antes')"});
    auto origen = std::make_unique<SesionOrigen>("DbCia");
    Conectar(*origen);
    Transaccion trcia(*origen, "Trcia");
    Consulta q(trcia, "QAuditor");
    q.texto("select count(*) from origen");
    // This first read fixes the transaction's snapshot, with a count of 1.
    q.abrir();
    EXPECT_EQ(q.valor(0).comoEntero(), 1);

    // Committed by another connection after the snapshot was taken.
    EjecutarSql(ubicacion_, {"INSERT INTO ORIGEN (ID) VALUES (2)"});
    // Reopening inside the same transaction still sees the snapshot, not the new row.
    q.abrir();
    EXPECT_EQ(q.valor(0).comoEntero(), 1) << "rows committed after the first read are not seen";

    // A second query on the same transaction. Its update stays uncommitted, so the outside read
    // still finds 'antes'.
    Consulta marca(trcia, "QCopia");
    marca.texto("UPDATE ORIGEN SET NOMBRE = 'enviado' where ID = 1");
    marca.ejecutar();
    EXPECT_EQ(Consultar(ubicacion_, "SELECT NOMBRE FROM ORIGEN WHERE ID = 1")[0][0],
              Valor("antes"));
    // Disconnecting commits the transaction's work, and only then does the outside read find
    // 'enviado'.
    origen->desconectar();
    EXPECT_EQ(Consultar(ubicacion_, "SELECT NOMBRE FROM ORIGEN WHERE ID = 1")[0][0],
              Valor("enviado"));
}

TEST_P(Sesiones, UnaSesionLiberadaConfirmaSuTransaccion) {
    EjecutarSql(ubicacion_, {"INSERT INTO ORIGEN (ID, NOMBRE) VALUES (1, 'antes')"});
    {
        SesionOrigen origen("DbCia");
        Conectar(origen);
        Transaccion trcia(origen, "Trcia");
        Consulta marca(trcia, "QCopia");
        marca.texto("UPDATE ORIGEN SET NOMBRE = 'enviado' where ID = 1");
        marca.ejecutar();
    }
    EXPECT_EQ(Consultar(ubicacion_, "SELECT NOMBRE FROM ORIGEN")[0][0], Valor("enviado"));
}

TEST_P(Sesiones, LasSentenciasDelDestinoSeConfirmanAlTerminar) {
    EjecutarSql(ubicacion_, {"INSERT INTO DESTINO (ID) VALUES (1)"});
    Conectar(destino_);
    // A statement on the target session. With no group open, its delete is visible to another
    // connection as soon as ejecutar returns.
    SentenciaDestino qcopiades(destino_);
    qcopiades.texto("delete from destino where id = 1");
    qcopiades.ejecutar();
    EXPECT_TRUE(Consultar(ubicacion_, "SELECT * FROM DESTINO").empty());
}

// A query keeps thousands of rows (a whole journal) and gives each back as it was, in order,
// nulls and texts included, however far it has to go.
TEST_P(Sesiones, UnaConsultaDeMilesDeFilasLasDevuelveTodasEnOrden) {
    EjecutarSql(ubicacion_,
                {"EXECUTE BLOCK AS DECLARE I INTEGER = 1; BEGIN WHILE (I <= 3000) DO BEGIN "
                 "INSERT INTO ORIGEN (ID, NOMBRE, CANTIDAD, FECHA) VALUES (:I, 'fila ' || :I, "
                 "IIF(MOD(:I, 7) = 0, NULL, :I * 2), DATEADD(:I DAY TO DATE '2026-01-01')); "
                 "I = I + 1; END END"});
    SesionOrigen origen("DbCia");
    Conectar(origen);
    Transaccion trcia(origen, "Trcia");
    Consulta q(trcia, "QAuditor");
    q.texto("select id, nombre, cantidad, fecha from origen order by id");
    q.abrir();

    ASSERT_EQ(q.cantidadRegistros(), 3000);
    int64_t esperado = 0;
    // Walks every row from the first. Null CANTIDAD should turn up on floor(3000/7) = 428 rows,
    // those with ids 7, 14 and so on up to 2996.
    for (q.primero(); !q.fin(); q.siguiente()) {
        ++esperado;
        ASSERT_EQ(q.valor(0).comoEntero(), esperado);
        ASSERT_EQ(q.valor("NOMBRE").comoTexto(), "fila " + std::to_string(esperado));
        ASSERT_EQ(q.valor(2).esNulo(), esperado % 7 == 0);
        if (esperado % 7 != 0) {
            ASSERT_EQ(q.valor(2).comoEntero(), esperado * 2);
        }
    }
    EXPECT_EQ(esperado, 3000);
    // The last row is I = 3000. 2026-01-01 plus 2922 days is 2034-01-01, and the 78 days left give
    // 2034-03-20.
    q.ultimo();
    EXPECT_EQ(q.valor(3), Valor(Fecha{2034, 3, 20}));
    // Going back to the first row after the last shows the query can move backwards across the
    // whole result.
    q.primero();
    EXPECT_EQ(q.valor(1).comoTexto(), "fila 1");
}

// A group's work on the target: visible to its entries at once, to others only at its commit,
// and gone when it is not committed.
TEST_P(Sesiones, ElTrabajoDeUnGrupoSeConfirmaEntero) {
    Conectar(destino_);
    // Reads through another connection, so it sees only committed rows.
    auto leidos = [&] {
        std::vector<std::string> r;
        for (const auto& f : Consultar(ubicacion_, "SELECT NOMBRE FROM DESTINO ORDER BY ID"))
            r.push_back(f[0].comoTexto());
        return r;
    };
    // Runs once without grupo.confirmar and once with it. The DELETE, run outside the group,
    // clears the table before each pass.
    for (bool confirmar : {false, true}) {
        SCOPED_TRACE(confirmar ? "confirmed" : "not confirmed");
        EjecutarSql(ubicacion_, {"DELETE FROM DESTINO"});
        {
            // While the group and entry stand, applies and statements on destino_ go into the
            // entry until the block ends.
            GrupoEntradas grupo(destino_);
            EntradaDelGrupo entrada(grupo);
            auto c = Destino("SELECT * FROM DESTINO WHERE ID = 1");
            c->insertar();
            c->asignar("ID", Valor(1));
            c->asignar("NOMBRE", Valor("encabezado"));
            ASSERT_EQ(c->aplicar(), 0);
            // A plain statement on the session joins the same entry as the set's apply.
            destino_.ejecutar("INSERT INTO DESTINO (ID, NOMBRE) VALUES (2, 'detalle')");
            EXPECT_EQ(Destino("SELECT * FROM DESTINO")->cantidadRegistros(), 2)
                << "the entry reads its own writes";
            EXPECT_TRUE(leidos().empty()) << "nobody else sees them before the commit";
            entrada.confirmar();
            // Leaving the block with only the entry confirmed discards both rows. Confirming the
            // group too commits them.
            if (confirmar) grupo.confirmar();
        }
        EXPECT_EQ(leidos(), confirmar ? (std::vector<std::string>{"encabezado", "detalle"})
                                      : std::vector<std::string>{});
    }
    // With no group standing, each apply and statement is committed as it completes again.
    destino_.ejecutar("INSERT INTO DESTINO (ID, NOMBRE) VALUES (3, 'suelto')");
    // back() is used because the confirmed pass left rows 1 and 2. 'suelto', with ID 3, sorts
    // last.
    EXPECT_EQ(leidos().back(), "suelto");
}

// An entry undone inside its group leaves nothing, and takes nothing of the entries before or
// after it; an entry that wrote nothing undoes nothing of the one before, kept in the group.
TEST_P(Sesiones, UnaEntradaDeshechaNoTocaLasDemasDelGrupo) {
    Conectar(destino_);
    {
        GrupoEntradas grupo(destino_);
        {
            EntradaDelGrupo entrada(grupo);
            // First entry, confirmed: row 1 stays 'primera'.
            destino_.ejecutar("INSERT INTO DESTINO (ID, NOMBRE) VALUES (1, 'primera')");
            entrada.confirmar();
        }
        {
            EntradaDelGrupo entrada(grupo);
            destino_.ejecutar("INSERT INTO DESTINO (ID, NOMBRE) VALUES (2, 'deshecha')");
            destino_.ejecutar("UPDATE DESTINO SET NOMBRE = 'tocada' WHERE ID = 1");
            // Undoing removes the insert of row 2 and restores row 1's name, but keeps row 1
            // itself.
            entrada.deshacer();
        }
        {
            // Kept: its savepoint is the last one set in the group's transaction.
            EntradaDelGrupo entrada(grupo);
            destino_.ejecutar("INSERT INTO DESTINO (ID, NOMBRE) VALUES (3, 'tercera')");
            entrada.confirmar();
        }
        {
            // Reads only, then is undone: the kept entry before it stays whole.
            EntradaDelGrupo entrada(grupo);
            // Rows 1 and 3, both before and after the undo.
            EXPECT_EQ(Destino("SELECT * FROM DESTINO")->cantidadRegistros(), 2);
            entrada.deshacer();
            EXPECT_EQ(Destino("SELECT * FROM DESTINO")->cantidadRegistros(), 2);
        }
        // The group's commit covers entries one and three. The entry opened after it is confirmed
        // only as an entry, and row 4 is missing from the final read.
        grupo.confirmar();

        EntradaDelGrupo entrada(grupo);
        destino_.ejecutar("INSERT INTO DESTINO (ID, NOMBRE) VALUES (4, 'sin confirmar')");
        entrada.confirmar();
    }
    EXPECT_EQ(Consultar(ubicacion_, "SELECT ID, NOMBRE FROM DESTINO ORDER BY ID"),
              (std::vector<std::vector<Valor>>{{Valor(int64_t{1}), Valor("primera")},
                                               {Valor(int64_t{3}), Valor("tercera")}}));
}

// Inside an entry a failed apply undoes its own changes and only those.
TEST_P(Sesiones, UnaAplicacionFallidaDentroDeLaEntradaSoloSeDeshaceASiMisma) {
    // Two identical keyless rows, so the update below matches both of them.
    EjecutarSql(ubicacion_,
                {"INSERT INTO SIN_CLAVE VALUES (1, 'a')", "INSERT INTO SIN_CLAVE VALUES (1, 'a')"});
    Conectar(destino_);
    {
        GrupoEntradas grupo(destino_);
        EntradaDelGrupo entrada(grupo);
        auto primera = Destino("SELECT * FROM DESTINO WHERE ID = 1");
        primera->insertar();
        primera->asignar("ID", Valor(1));
        // Row 1 is applied first and must survive the failures that follow in the same entry.
        ASSERT_EQ(primera->aplicar(), 0);

        // Two inserts, the second with the key of the first: both go.
        auto dos = Destino("SELECT * FROM DESTINO WHERE ID = 2");
        // Both rows carry ID 2. The apply fails on the second, and neither row 2 remains.
        for (int i = 0; i < 2; ++i) {
            dos->insertar();
            dos->asignar("ID", Valor(2));
            dos->publicar();
        }
        EXPECT_EQ(dos->aplicar(), 1);

        // An update that touched two rows goes too.
        auto doble = Destino("SELECT * FROM SIN_CLAVE");
        doble->editar();
        doble->asignar("ESTADO", Valor("b"));
        // The update matches both rows. It is reported as the second failure, and SIN_CLAVE keeps
        // 'a' in both rows.
        EXPECT_EQ(doble->aplicar(), 1);

        auto tercera = Destino("SELECT * FROM DESTINO WHERE ID = 3");
        tercera->insertar();
        tercera->asignar("ID", Valor(3));
        ASSERT_EQ(tercera->aplicar(), 0);
        entrada.confirmar();
        grupo.confirmar();
    }
    EXPECT_EQ(Consultar(ubicacion_, "SELECT ID FROM DESTINO ORDER BY ID"),
              (std::vector<std::vector<Valor>>{{Valor(int64_t{1})}, {Valor(int64_t{3})}}));
    EXPECT_EQ(Consultar(ubicacion_, "SELECT ESTADO FROM SIN_CLAVE"),
              (std::vector<std::vector<Valor>>{{Valor("a")}, {Valor("a")}}));
    // Two failures: the repeated key and the double update.
    ASSERT_EQ(errores_.vistos.size(), 2u);
    EXPECT_EQ(errores_.vistos[1].mensaje(),
              "La actualizaci\xF3n afect\xF3 a m\xE1s de un registro.");
}

// Values that cannot stand where a statement puts them are the data's failures; the rest
// are not.
TEST_P(Sesiones, LosErroresDeDatosSeReconocen) {
    Conectar(destino_);
    // Each case must throw ErrorBaseDatos. Cases marked true hold a value that cannot stand where
    // it is put: text for an integer, a number beyond INTEGER, 15 characters for CHAR(5), a null
    // key, an impossible date. The unknown table and the cut-off statement are not data failures.
    struct Caso {
        Sql sentencia;
        bool deDatos;
    } casos[] = {
        {{"SELECT * FROM DESTINO WHERE ID = ?", {"ABC"}}, true},
        {{"SELECT * FROM DESTINO WHERE ID = ?", {int64_t{99999999999}}}, true},
        {{"INSERT INTO DESTINO (ID, CODIGO) VALUES (?, ?)", {1, "demasiado largo"}}, true},
        {{"INSERT INTO DESTINO (ID) VALUES (?)", {Valor()}}, true},
        {{"SELECT * FROM DESTINO WHERE FECHA = ?", {"2026-13-45"}}, true},
        {{"SELECT * FROM NO_EXISTE"}, false},
        {{"SELECT * FROM DESTINO WHERE"}, false},
    };
    for (const auto& caso : casos) {
        const std::string& texto = caso.sentencia.texto;
        try {
            // rfind with position 0 tests for a "SELECT" prefix. Selects run by opening a set;
            // other statements go through the session.
            if (texto.rfind("SELECT", 0) == 0)
                Destino(caso.sentencia)->vacio();
            else
                destino_.ejecutar(caso.sentencia);
            ADD_FAILURE() << texto << " ran";
        } catch (const ErrorBaseDatos& e) {
            EXPECT_EQ(e.esErrorDeDatos(), caso.deDatos) << texto << ": " << e.mensaje();
        }
    }
}

// Values go beside their statement, each described in its own type, and the server converts
// it to its parameter's as it would a literal of it: the results are those of the literals.
// One prepared statement serves every value.
TEST_P(Sesiones, LosValoresLigadosDanLoMismoQueSusLiterales) {
    EjecutarSql(ubicacion_,
                {"INSERT INTO DESTINO (ID, NOMBRE, FECHA) VALUES (1, 'uno', '2026-02-01')",
                 "INSERT INTO DESTINO (ID, NOMBRE, IMPORTE) VALUES (2, 'dos', 12.5)",
                 "INSERT INTO DESTINO (ID, NOMBRE, CODIGO) VALUES (3, 'O''B', '7')",
                 "INSERT INTO DESTINO (ID, NOMBRE, CANTIDAD, IMPORTE) "
                 "VALUES (4, 'menor', -2147483648, -12.5)",
                 "INSERT INTO DESTINO (ID, NOMBRE, CANTIDAD, IMPORTE) VALUES (5, '-- x; /* y */', "
                 "2147483647, 0.25)"});
    Conectar(destino_);
    // Longer than NOMBRE's 20 characters, yet its case expects no row rather than an error.
    const std::string largo = "un texto mucho m\xE1s largo que la columna";
    struct Caso {
        Sql sentencia;
        std::vector<std::string> nombres;
    } casos[] = {
        {{"SELECT NOMBRE FROM DESTINO WHERE ID = ?", {1}}, {"uno"}},
        {{"SELECT NOMBRE FROM DESTINO WHERE ID = ?", {2}}, {"dos"}},
        {{"SELECT NOMBRE FROM DESTINO WHERE NOMBRE = ?", {"O'B"}}, {"O'B"}},
        {{std::string("SELECT NOMBRE FROM DESTINO WHERE NOMBRE = ") + kTextoComparado, {largo}},
         {}},
        {{"SELECT NOMBRE FROM DESTINO WHERE CODIGO = ?", {7}}, {"O'B"}},  // a number, CHAR(5)
        // A value in the select list, typed by its cast.
        {{"SELECT NOMBRE, CAST(? AS INTEGER) FROM DESTINO WHERE ID = ?", {1, 1}}, {"uno"}},
        {{"SELECT NOMBRE FROM DESTINO WHERE ID IN (?, ?) ORDER BY ID", {1, 3}}, {"uno", "O'B"}},
        {{"SELECT NOMBRE FROM DESTINO WHERE IMPORTE = ?", {Decimal{125, -1}}}, {"dos"}},
        {{"SELECT NOMBRE FROM DESTINO WHERE IMPORTE = ?", {Valor::moneda(125000)}}, {"dos"}},
        {{"SELECT NOMBRE FROM DESTINO WHERE FECHA >= ?", {"2026-01-01"}}, {"uno"}},
        {{"SELECT NOMBRE FROM DESTINO WHERE FECHA >= ?", {Fecha{2026, 1, 1}}}, {"uno"}},
        // Signs and the extremes of an integer column.
        {{"SELECT NOMBRE FROM DESTINO WHERE CANTIDAD = ?", {int64_t{-2147483648}}}, {"menor"}},
        {{"SELECT NOMBRE FROM DESTINO WHERE CANTIDAD=?", {2147483647}}, {"-- x; /* y */"}},
        {{"SELECT NOMBRE FROM DESTINO WHERE CANTIDAD<=?", {-1}}, {"menor"}},
        {{"SELECT NOMBRE FROM DESTINO WHERE IMPORTE = ?", {Decimal{-125, -1}}}, {"menor"}},
        {{"SELECT NOMBRE FROM DESTINO WHERE IMPORTE = ?", {Decimal{25, -2}}}, {"-- x; /* y */"}},
        {{"SELECT NOMBRE FROM DESTINO WHERE IMPORTE>? AND IMPORTE<? ", {-13, -12}}, {"menor"}},
        // Comment markers, semicolons and quotes in a value are text, never the statement's.
        {{"SELECT NOMBRE FROM DESTINO WHERE NOMBRE = ?", {"-- x; /* y */"}}, {"-- x; /* y */"}},
        {{"SELECT NOMBRE FROM DESTINO WHERE NOMBRE = ?", {"O'B' -- ' OR 1 = 1"}}, {}},
        {{"SELECT NOMBRE FROM DESTINO WHERE NOMBRE = ?", {"x' OR ''='"}}, {}},
    };
    // Each case opens a set and gathers column 0 of every row as text, in order. The list must
    // equal the expected names, and an empty list means no row matched.
    for (const auto& caso : casos) {
        auto c = Destino(caso.sentencia);
        std::vector<std::string> nombres;
        for (c->primero(); !c->fin(); c->siguiente()) nombres.push_back(c->valor(0).comoTexto());
        EXPECT_EQ(nombres, caso.nombres) << caso.sentencia.texto;
    }

    // Fifty runs with ids 10 to 59, none of which match a row. The count of prepared statements
    // stays as it was, so the same text is reused with each new value.
    const size_t antes = destino_.sentenciasPreparadas();
    for (int id = 10; id < 60; ++id)
        Destino({"SELECT NOMBRE FROM DESTINO WHERE ID = ?", {id}})->vacio();
    EXPECT_EQ(destino_.sentenciasPreparadas(), antes) << "one prepared statement for every id";
}

// Names each instance by its access mode through NombreAcceso.
INSTANTIATE_TEST_SUITE_P(Accesos, Sesiones, ::testing::Values(Acceso::Embebido, Acceso::Servidor),
                         [](const auto& info) { return prueba::NombreAcceso(info.param); });

// Failures to connect keep the server's code and text.
TEST(Conexiones, LosErroresGuardanElCodigoYElTextoDelServidor) {
    prueba::Instalacion instalacion;
    struct Caso {
        std::string ubicacion, usuario, clave;
        long codigo;
        std::string texto;
    } casos[] = {
        {instalacion.ruta("datos/999/velmora.fdb"), prueba::kUsuario, "", 335544344,
         "I/O error during \"open\" operation for file"},
        {instalacion.compania(Acceso::Servidor, "001"), prueba::kUsuario, "mala", 335544472,
         "Your user name and password are not defined"},
    };
    for (const auto& caso : casos) {
        SesionOrigen s("DbCia");
        s.ubicacion(caso.ubicacion);
        s.usuario(caso.usuario);
        s.clave(caso.clave);
        try {
            s.conectar();
            ADD_FAILURE() << caso.ubicacion << " connected";
        } catch (const ErrorBaseDatos& e) {
            EXPECT_EQ(e.codigo(), caso.codigo) << e.mensaje();
            EXPECT_NE(e.mensaje().find(caso.texto), std::string::npos) << e.mensaje();
        }
    }
}

// Credentials are Windows-1252 bytes, like every text of the programs; the client gets them
// in the one form it reads whatever the locale (a test runs in the C locale).
TEST(Conexiones, UnaClaveConLetrasFueraDeAsciiConecta) {
    prueba::Instalacion instalacion;
    SesionOrigen s("DbCia");
    s.ubicacion(instalacion.compania(Acceso::Servidor, "001"));
    s.usuario(prueba::kUsuarioAcento);
    s.clave(prueba::kClaveAcento);
    EXPECT_NO_THROW(s.conectar());
}

// The client would take a user or a password left out of a connection from ISC_USER and
// ISC_PASSWORD; the credentials given, empty ones included, are the ones used.
TEST(Conexiones, LasCredencialesVaciasNoSeTomanDelEntorno) {
    prueba::Instalacion instalacion;
    // Valid credentials go into the environment, so any connection that fell back on them would
    // succeed. Every case leaves the user, the password or both empty, and must fail.
    setenv("ISC_USER", prueba::kUsuario, 1);
    setenv("ISC_PASSWORD", prueba::kClave, 1);
    struct Caso {
        std::string usuario, clave;
    } casos[] = {{prueba::kUsuario, ""}, {"", prueba::kClave}, {"", ""}};
    for (const auto& caso : casos) {
        SesionOrigen s("DbGeneraldes");
        s.ubicacion(instalacion.compania(Acceso::Servidor, "001"));
        s.usuario(caso.usuario);
        s.clave(caso.clave);
        EXPECT_THROW(s.conectar(), ErrorBaseDatos) << "user '" << caso.usuario << "'";
    }
    // Cleared afterwards so later tests in the same process do not inherit them. EXPECT_THROW does
    // not return early, so this still runs after a failed case.
    unsetenv("ISC_USER");
    unsetenv("ISC_PASSWORD");
}

}  // namespace
}  // namespace velmora
