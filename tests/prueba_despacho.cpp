// Every code of the catalog reaches the procedure of its family: one online run with one
// journal entry per code, each document or record built from the catalog's names, and in
// the destination the mark that only that family leaves.
#include <gtest/gtest.h>

#include <map>

#include "tests/soporte/documentos.h"
#include "tests/soporte/escenario_envio.h"
#include "tests/soporte/tablas.h"
#include "transfer/catalogo.h"

namespace velmora {
namespace {

using prueba::Auditoria;
using prueba::Consultar;
using prueba::EjecutarSql;
using prueba::Encabezado;
using prueba::EscenarioEnvio;
using prueba::HoraDeEntrada;
using prueba::Insertar;
using prueba::Literal;
using prueba::ReferenciasDeEncabezado;
using prueba::Tablas;
using prueba::Textos;
using Filas = std::vector<std::vector<std::string>>;

// What the destination already holds and the origin's referenced documents: the customer
// and supplier documents that references name, all "RF000001".
const int kIdReferido = 9;  // their id in the destination
const int kIdEnOrigen = 3;  // their id in the origin

// Each code gets its own origin id, so 43 becomes 543 and no two catalog entries share a row id in
// the origin.
int IdOrigen(const DescriptorTipoDoc& t) {
    return 500 + t.codigo;
}
// The prefix is unique per code, "P43" for code 43, so the verification can find each document by
// its prefix alone.
std::string Prefijo(const DescriptorTipoDoc& t) {
    return "P" + std::to_string(t.codigo);
}
// A code-only key is the bare number, so 100 gives "100"; any other key gets a letter in front, so
// 100 gives "K100".
std::string ClaveMaestro(const DescriptorTipoDoc& t) {
    return t.llave == Llave::CodigoSolo ? std::to_string(t.codigo) : "K" + std::to_string(t.codigo);
}
// Only 43 and 61 reference a customer document; the other detail references point at the supplier
// side.
bool LadoCliente(int codigo) {
    return codigo == 43 || codigo == 61;
}
// For these four codes the reference sits in the first detail row rather than, or besides, the
// header.
bool ConReferenciaEnDetalle(int codigo) {
    return codigo == 43 || codigo == 53 || codigo == 61 || codigo == 62;
}
TEST(Despacho, CadaCodigoDelCatalogoLlegaAlProcedimientoDeSuFamilia) {
    // The catalog must list exactly these 60 codes in this order. The copied count checked after
    // the run depends on that number.
    std::vector<int> codigos;
    for (const auto& t : Catalogo()) codigos.push_back(t.codigo);
    EXPECT_EQ(codigos,
              (std::vector<int>{1,   11,  12,  13,  14,  15,  16,  17,  18,  21,  22,  23,
                                24,  25,  31,  32,  33,  34,  35,  41,  42,  43,  45,  51,
                                52,  53,  55,  61,  62,  63,  64,  65,  66,  71,  72,  73,
                                74,  75,  76,  77,  100, 101, 102, 103, 104, 105, 106, 111,
                                112, 113, 114, 115, 116, 117, 124, 125, 126, 127, 128, 129}));

    EscenarioEnvio e;
    // Tablas builds full insert statements from column positions, filling the columns that are not
    // given.
    Tablas tablas(e.origen());
    // The origin's referenced documents carry id 3. They are not in the journal, so only the
    // references to them travel.
    std::vector<std::string> origen = {
        Encabezado("RECIBOS_CAJA", "RECA_ID", kIdEnOrigen, "RECA_NUMERO", "RF", "000001"),
        Encabezado("EGRESOS", "EGRE_ID", kIdEnOrigen, "EGRE_NUMERO", "RF", "000001")};
    std::vector<std::string> destino;
    // Each referenced table already holds "RF" "000001" under id 9 in the destination. A reference
    // is correct after the run only if it was mapped from 3 to 9.
    for (const char* referido : {"FACTURAS", "FACTURAS_COMPRA", "RECIBOS_CAJA", "EGRESOS"})
        destino.push_back(tablas.fila(
            referido, {{0, std::to_string(kIdReferido)}, {1, "'RF'"}, {2, "'000001'"}}));

    // n is both the journal sequence and the input to the entry hour, so every entry is distinct
    // and ordered.
    int n = 0;
    for (const DescriptorTipoDoc& t : Catalogo()) {
        ++n;
        const std::string id = std::to_string(IdOrigen(t));
        if (t.familia == Familia::Maestros) {
            const std::string clave = ClaveMaestro(t);
            // Numeric keys go into SQL unquoted; lettered keys must be quoted literals.
            const std::string valorClave = t.llave == Llave::CodigoSolo ? clave : Literal(clave);
            switch (t.forma) {
                case Forma::UnRegistro:
                    origen.push_back(tablas.fila(t.tablaEncabezado, {{0, valorClave}}));
                    break;
                case Forma::EncabezadoConItems:
                    origen.push_back(tablas.fila(t.tablaEncabezado, {{0, id}}));
                    // The single item is row 1 under the same id. The header and the item are
                    // checked together afterwards.
                    origen.push_back(tablas.fila(t.filas.tablaItems, {{0, id}, {1, "1"}}));
                    break;
                case Forma::FilasArticulo: {
                    // The article code is the first column but for prices, where it is the
                    // second.
                    const int posArticulo = t.codigo == 126 ? 1 : 0;
                    origen.push_back(tablas.fila(t.tablaEncabezado, {{posArticulo, valorClave}}));
                    break;
                }
            }
            // Header-with-items masters are journaled with an empty key, since they are found by
            // id. The other masters carry their key.
            origen.push_back(Auditoria(n, t.codigo, IdOrigen(t), "I",
                                       t.forma == Forma::EncabezadoConItems ? "" : clave,
                                       "2026-03-02", HoraDeEntrada(n)));
            continue;
        }

        // Maps a column position to a SQL value. Positions that are not set are filled by Tablas.
        std::map<int, std::string> encabezado = {{0, id}};
        std::string tico;
        if (t.llave == Llave::Comprobante) {
            tico = "T01";
            encabezado[1] = Literal(tico);
            // Column 8 is the printed count. The destination must reset it to 0, which is checked
            // below.
            encabezado[8] = "5";  // printed five times in the origin
        } else if (t.llave == Llave::Banco) {
            // For bank documents, column 1 is the account. The verification filters on account 2.
            tico = "2";
            encabezado[1] = tico;
            // The same prefix and number on account 1 is another document.
            destino.push_back(tablas.fila(t.tablaEncabezado, {{0, std::to_string(kIdReferido)},
                                                              {1, "1"},
                                                              {2, Literal(Prefijo(t))},
                                                              {3, "'000001'"}}));
        }
        // With a prefix-only key, the prefix follows the id directly. Otherwise column 1 holds the
        // voucher type or account, so the prefix moves to 2 and the number to 3.
        const int posPrefijo = t.llave == Llave::Prefijo ? 1 : 2;
        encabezado[posPrefijo] = Literal(Prefijo(t));
        encabezado[posPrefijo + 1] = "'000001'";
        // first is the column holding the referenced id, set to 3. second is an optional text
        // column, and a negative value means there is none.
        if (auto r = ReferenciasDeEncabezado().find(t.codigo);
            r != ReferenciasDeEncabezado().end()) {
            encabezado[r->second.first] = std::to_string(kIdEnOrigen);
            if (r->second.second >= 0) encabezado[r->second.second] = "'RF000001'";
        }
        origen.push_back(tablas.fila(t.tablaEncabezado, encabezado));
        for (size_t d = 0; d < t.detalles.size(); ++d) {
            std::map<int, std::string> fila = {{0, id}, {1, "1"}};
            // The column at posicionEnCero is written as 7 here and must arrive as 0.
            if (t.posicionEnCero >= 0) fila[t.posicionEnCero] = "7";
            if (d == 0 && ConReferenciaEnDetalle(t.codigo)) {
                // Columns 2 to 5 of the first detail are the reference's kind, id, prefix and
                // number. 31 marks the customer side and 21 the supplier side.
                fila[2] = LadoCliente(t.codigo) ? "31" : "21";
                fila[3] = std::to_string(kIdEnOrigen);
                fila[4] = "'RF'";
                fila[5] = "'000001'";
            }
            origen.push_back(tablas.fila(t.detalles[d].tabla, fila));
        }
        // The key is the prefix and number, "P43000001" for 43, followed by the voucher type or
        // account when there is one.
        origen.push_back(Auditoria(n, t.codigo, IdOrigen(t), "I", Prefijo(t) + "000001",
                                   "2026-03-02", HoraDeEntrada(n), "N", tico));
    }
    EjecutarSql(e.origen(), origen);
    EjecutarSql(e.destino(), destino);
    // In online mode the destination assigns new ids to documents, which the check on nuevo relies
    // on.
    e.parametros.enLinea = true;

    ResultadoEnvio r = e.enviar();

    // 60 means one per catalog code. With nothing failed, every family's procedure accepted its
    // entry.
    EXPECT_EQ(r.conteo.copiadas, 60);
    EXPECT_EQ(r.conteo.fallidas, 0);
    // Exactly one dialog is expected for the whole run, not one per code.
    EXPECT_EQ(e.dialogos.llamadas().size(), 1u);

    for (const DescriptorTipoDoc& t : Catalogo()) {
        SCOPED_TRACE("TIDO_COD " + std::to_string(t.codigo));
        const std::string id = std::to_string(IdOrigen(t));
        if (t.familia == Familia::Maestros) {
            // Under its own key, never under a new id.
            const std::string clave = ClaveMaestro(t);
            // These masters keep their origin id, 5xx, in both the header and its item row.
            if (t.forma == Forma::EncabezadoConItems) {
                EXPECT_EQ(
                    Textos(e.destino(), "SELECT " + t.columnaId + " FROM " + t.tablaEncabezado),
                    (Filas{{id}}));
                EXPECT_EQ(Textos(e.destino(), "SELECT " + t.columnaId + ", " + t.filas.columnaFila +
                                                  " FROM " + t.filas.tablaItems),
                          (Filas{{id, "1"}}));
            } else {
                // For the other masters the key column must hold exactly the key, with no other
                // row added.
                EXPECT_EQ(Textos(e.destino(),
                                 "SELECT " + t.columnaPrefijo + " FROM " + t.tablaEncabezado),
                          (Filas{{clave}}));
            }
            continue;
        }

        const std::string prefijo = Prefijo(t);
        std::string donde = " WHERE " + t.columnaPrefijo + " = '" + prefijo + "'";
        // Without the account filter, the account-1 decoy with the same prefix and number would
        // also match.
        if (t.llave == Llave::Banco) donde += " AND CUBA_COD = 2";
        const auto filas = Textos(e.destino(), "SELECT " + t.columnaId + ", " + t.columnaNumero +
                                                   " FROM " + t.tablaEncabezado + donde);
        // Stops this code's checks if the document is missing or duplicated, since filas[0] is
        // read next.
        ASSERT_EQ(filas.size(), 1u);
        const std::string nuevo = filas[0][0];
        EXPECT_NE(nuevo, id);  // online: a new id from the destination
        if (t.llave == Llave::Comprobante) {
            EXPECT_EQ(
                Textos(e.destino(), "SELECT ENCO_IMPRESO FROM COMPROBANTE_ENCABEZADO" + donde),
                (Filas{{"0"}}));
        }
        // The decoy must keep id 9 and remain alone on account 1, untouched by the copy.
        if (t.llave == Llave::Banco) {
            EXPECT_EQ(Textos(e.destino(), "SELECT " + t.columnaId + " FROM " + t.tablaEncabezado +
                                              " WHERE CUBA_COD = 1"),
                      (Filas{{std::to_string(kIdReferido)}}));
        }
        if (auto ref = ReferenciasDeEncabezado().find(t.codigo);
            ref != ReferenciasDeEncabezado().end()) {
            // The header reference must now hold destination id 9, not origin id 3.
            EXPECT_EQ(Textos(e.destino(), "SELECT " +
                                              tablas.nombre(t.tablaEncabezado, ref->second.first) +
                                              " FROM " + t.tablaEncabezado + donde),
                      (Filas{{std::to_string(kIdReferido)}}));
        }
        for (size_t d = 0; d < t.detalles.size(); ++d) {
            const std::string& tabla = t.detalles[d].tabla;
            std::string columnas = t.detalles[d].columnaId;
            // Every detail row must carry the header's new id. A row left on the origin id would
            // break the single-row match.
            std::vector<std::string> esperado = {nuevo};
            if (t.posicionEnCero >= 0) {
                // The CAST makes the column read as "0" whatever its stored type, so it compares
                // with the expected text.
                columnas += ", CAST(" + tablas.nombre(tabla, t.posicionEnCero) + " AS INTEGER)";
                esperado.push_back("0");
            }
            if (d == 0 && ConReferenciaEnDetalle(t.codigo)) {
                // The detail reference id must likewise be mapped from 3 to 9.
                columnas += ", " + tablas.nombre(tabla, 3);
                esperado.push_back(std::to_string(kIdReferido));
            }
            EXPECT_EQ(Textos(e.destino(), "SELECT " + columnas + " FROM " + tabla),
                      (Filas{esperado}))
                << tabla;
        }
    }
}

}  // namespace
}  // namespace velmora
