// The cost of each step of an entry, once through the session layer the way the run and the
// copy procedures take it, once straight through the client the way the floors take it;
// same databases, same process, disjoint rows.
#include "bench/pasos.h"

#include <cstdio>
#include <optional>

#include "bench/cargas.h"
#include "bench/cliente.h"
#include "bench/escenarios.h"
#include "envio/corrida_envio.h"
#include "foundation/bitacora.h"
#include "foundation/ubicaciones.h"
#include "tests/soporte/escenario_envio.h"

namespace velmora::banco {

namespace {

// Indexes the rows of the breakdown and of kNombrePaso; kPasos comes last and is the count of
// steps, which sizes both arrays.
enum Paso {
    kTraza,
    kMarca,
    kCopiaDiario,
    kLecturaEncabezado,
    kBusqueda,
    kIdNuevo,
    kFilaDetalle,
    kFilaEnEntrada,
    kEntrada,
    kPreparar,
    kLecturaVacia,
    kPasos
};
// One label per step, in Paso order. Each names the layer's way before the slash and the client's
// way after it, or says that the step has only the client's way.
const char* const kNombrePaso[kPasos] = {
    "trail line (archivo_auditoria / fopen-append-fclose)",
    "journal mark (UPDATE with its id bound via QCopia / prepared UPDATE)",
    "journal row copy (CDestino apply / insert+commit)",
    "source header read with blob (QCopia select with its id bound / prepared)",
    "target look-up, not found (CDestino select with its key bound / prepared)",
    "new id (CIdfact on cambie_id_factura / prepared)",
    "detail row (CDestino insert+apply / insert+commit)",
    "detail row inside an entry (CDestino insert+apply / insert)",
    "entry of one row (GrupoEntradas, insert+apply, commit / client)",
    "prepare + free of a select (client only)",
    "empty read-only read-committed transaction (client only)",
};

// The result of one measurement for one access. hecha is set only after every step has run; when
// it is not set, Pasos prints nota in place of the table. MedirPasos fills capa with -1 before
// measuring, so a step with no layer form prints as a dash.
struct Desglose {
    bool hecha = false;
    int veces = 0;
    double capa[kPasos] = {}, directo[kPasos] = {};  // us per step, <0: not measured
    char nota[768] = {};
};

// Mean microseconds per call. Runs the step veces times with i from 1 to veces, so each step can
// pick its own rows by i, and divides the whole elapsed time by veces. veces must be at least 1,
// which LeerOpciones keeps for -d.
template <class F>
double Microsegundos(int veces, F&& paso) {
    const auto inicio = Reloj::now();
    for (int i = 1; i <= veces; ++i) paso(i);
    return std::chrono::duration<double, std::micro>(Reloj::now() - inicio).count() / veces;
}

// Measures each step veces times through the session layer, then straight through the client.
// Layer and client always touch disjoint rows: the client side offsets ids and numbers by veces,
// and each detail-row variant writes its own id range, from 1000000+i up to 6000000+i, so no
// insert collides while veces stays below 1000000. A refused step throws, and no breakdown is
// returned.
Desglose MedirPasos(Acceso acceso, int veces) {
    using namespace Firebird;
    Desglose d;
    d.veces = veces;
    for (double& v : d.capa) v = -1;
    prueba::EscenarioEnvio e(acceso);
    // 2n invoices of one detail row and their journal: the layer takes 1..n, the client n+1..2n.
    prueba::EjecutarSql(e.origen(), {BloqueOrigen({Carga::Facturas, 2 * veces, 1})});
    ComponentesEnvio& c = e.componentes;
    // The layer's two sessions connect to the same source and target databases as the client's own
    // bases opened just below.
    c.dbCia.ubicacion(e.origen());
    c.dbCia.usuario(prueba::kUsuario);
    c.dbCia.clave(prueba::kClave);
    c.dbCia.conectar();
    c.dbEnvio.ubicacion(e.destino());
    c.dbEnvio.usuario(prueba::kUsuario);
    c.dbEnvio.clave(prueba::kClave);
    c.dbEnvio.conectar();
    Base origen(e.origen()), destino(e.destino());
    // traOrigen is one source transaction shared by every client-side source step and committed at
    // the end. lectura is a target read transaction under which statements are prepared and
    // look-ups run; writes go through write transactions of their own.
    std::optional<TransaccionCliente> traOrigen, lectura;
    traOrigen.emplace(origen.get(), nullptr, 0);
    lectura.emplace(destino.get(), kTpbLectura, sizeof kTpbLectura);
    const std::string traza = e.instalacion.ruta("ENVIO.TXT");
    auto numero = [](int i) {
        char t[16];
        std::snprintf(t, sizeof t, "%06d", i);
        return std::string(t);
    };
    // One insert in its own write transaction, committed at once: the client's counterpart of an
    // apply that commits.
    auto insertar = [&](Preparada& ins, const Formato& f, unsigned char* fila) {
        TransaccionCliente t(destino.get(), kTpbEscritura, sizeof kTpbEscritura);
        ins.ejecutar(t.get(), &f, fila);
        t.confirmar();
    };

    // As the run writes it: the installation folder read once, before the lines.
    const std::string instalacion = diraplicacion(e.dialogos);
    const Directorio directorio = [&instalacion] { return instalacion; };
    // Both sides append one line per call; the client side opens, writes and closes ENVIO.TXT each
    // time.
    d.capa[kTraza] = Microsegundos(veces, [&](int i) {
        archivo_auditoria(directorio, std::to_string(i), "31", "FV" + numero(i));
    });
    d.directo[kTraza] = Microsegundos(veces, [&](int i) {
        if (FILE* f = std::fopen(traza.c_str(), "ab")) {
            std::fprintf(f, "02/03/26,10:00:00,%d,31,FV%s\r\n", i, numero(i).c_str());
            std::fclose(f);
        }
    });

    d.capa[kMarca] = Microsegundos(veces, [&](int i) {
        c.qCopia.texto("UPDATE AUDITORIA SET AUDI_ENVIO = 'S' where AUDI_ID = ?", {i});
        c.qCopia.ejecutar();
    });
    {
        Preparada marca(origen.get(), traOrigen->get(),
                        "UPDATE AUDITORIA SET AUDI_ENVIO = 'S' where AUDI_ID = ?");
        d.directo[kMarca] = Microsegundos(veces, [&](int i) {
            // veces + i marks the second half of the journal, the rows the layer's loop above left
            // untouched.
            PonerEntero(marca.entrada, marca.parametros.data(), 0, veces + i);
            marca.ejecutar(traOrigen->get());
        });
    }

    c.qAuditor.texto("select * from auditoria order by audi_id");
    c.qAuditor.abrir();
    c.qAuditor.primero();
    // The layer copies the first veces journal rows, advancing qAuditor one row per call and
    // reopening the target cursor each time. The client side copies the rows after audi_id veces,
    // all read beforehand so that only the inserts are timed.
    d.capa[kCopiaDiario] = Microsegundos(veces, [&](int) {
        c.cDestino.cerrar();
        c.cDestino.texto("SELECT * FROM AUDITORIA");
        c.cDestino.abrir();
        c.cDestino.insertar();
        CopiarCampos(c.qAuditor, c.cDestino, 0);
        c.cDestino.publicar();
        if (c.cDestino.aplicar() != 0) throw std::runtime_error("journal copy refused");
        c.cDestino.cerrar();
        c.qAuditor.siguiente();
    });
    c.qAuditor.cerrar();
    {
        Preparada diario(origen.get(), traOrigen->get(),
                         "select * from auditoria where audi_id > ? order by audi_id");
        PonerEntero(diario.entrada, diario.parametros.data(), 0, veces);
        std::vector<Fila> filas = diario.leerTodas(traOrigen->get());
        Preparada copia(
            destino.get(), lectura->get(),
            "INSERT INTO AUDITORIA VALUES (" + Columnas(diario.salida.cantidad()) + ")");
        d.directo[kCopiaDiario] = Microsegundos(
            veces, [&](int i) { insertar(copia, diario.salida, filas[size_t(i - 1)].data()); });
    }

    d.capa[kLecturaEncabezado] = Microsegundos(veces, [&](int i) {
        c.qCopia.texto("select * from facturas where fact_id = ?", {i});
        c.qCopia.abrir();
        if (c.qCopia.vacia()) throw std::runtime_error("no source header");
        c.qCopia.cerrar();
    });
    {
        Preparada fuente(origen.get(), traOrigen->get(),
                         "select * from facturas where fact_id = ?");
        // Reads every non-null blob column of the header to its end, in 32 KiB segments, so that
        // the client's figure includes the blob contents.
        d.directo[kLecturaEncabezado] = Microsegundos(veces, [&](int i) {
            PonerEntero(fuente.entrada, fuente.parametros.data(), 0, veces + i);
            if (!fuente.leerUna(traOrigen->get())) throw std::runtime_error("no source header");
            const Formato& f = fuente.salida;
            for (unsigned k = 0; k < f.cantidad(); ++k) {
                if (f.tipo[k] != SQL_BLOB || EsNulo(f, fuente.fila.data(), k)) continue;
                fb::Estado st;
                ISC_QUAD id = Tomar<ISC_QUAD>(fuente.fila.data() + f.desp[k]);
                fb::Ref<IBlob> b(origen.get()->openBlob(&st, traOrigen->get(), &id, 0, nullptr));
                char trozo[32768];
                unsigned leido = 0;
                while (b->getSegment(&st, sizeof trozo, trozo, &leido) != IStatus::RESULT_NO_DATA) {
                }
                b.Terminar([&](IBlob* x) { x->close(&st); });
            }
        });
    }

    // Both sides look up invoice numbers the target must not hold: the layer's FV000001 up to
    // veces, the client's from veces+1 on. Finding one throws.
    d.capa[kBusqueda] = Microsegundos(veces, [&](int i) {
        c.cDestino.cerrar();
        c.cDestino.texto(std::string("SELECT * FROM FACTURAS WHERE PREF_PRE = ") + kTextoComparado +
                             " AND FACT_NUMERO = " + kTextoComparado,
                         {"FV", numero(i)});
        c.cDestino.abrir();
        if (!c.cDestino.vacio()) throw std::runtime_error("unexpected invoice in the target");
        c.cDestino.cerrar();
    });
    {
        Preparada busca(destino.get(), lectura->get(),
                        "SELECT * FROM FACTURAS WHERE PREF_PRE = ? AND FACT_NUMERO = ?");
        d.directo[kBusqueda] = Microsegundos(veces, [&](int i) {
            PonerTexto(busca.entrada, busca.parametros.data(), 0, "FV");
            PonerTexto(busca.entrada, busca.parametros.data(), 1, numero(veces + i));
            if (busca.leerUna(lectura->get()))
                throw std::runtime_error("unexpected invoice in the target");
        });
    }

    // Both sides fetch one row of cambie_id_factura per call; the layer closes, resets and reopens
    // its cursor each time.
    d.capa[kIdNuevo] = Microsegundos(veces, [&](int) {
        c.cIdfact.cerrar();
        c.cIdfact.texto("select * from cambie_id_factura");
        c.cIdfact.abrir();
        if (c.cIdfact.vacio()) throw std::runtime_error("cambie_id_factura gave no row");
        (void)c.cIdfact.valor(0).comoEntero();
        c.cIdfact.cerrar();
    });
    {
        Preparada vista(destino.get(), lectura->get(), "select * from cambie_id_factura");
        d.directo[kIdNuevo] = Microsegundos(veces, [&](int) {
            if (!vista.leerUna(lectura->get()))
                throw std::runtime_error("cambie_id_factura gave no row");
        });
    }

    c.qCopiadet.texto("select * from facturas_detalle where fact_id = 1");
    c.qCopiadet.abrir();
    // One detail row of invoice 1 per call, with column 0 set to 1000000 + i and column 18 set to
    // 0, applied and committed. The client sets the same two columns in the fetched row buffer and
    // inserts it in a transaction of its own.
    d.capa[kFilaDetalle] = Microsegundos(veces, [&](int i) {
        c.cDestino.cerrar();
        c.cDestino.texto("SELECT * FROM FACTURAS_DETALLE WHERE FACT_ID = 0");
        c.cDestino.abrir();
        c.cDestino.insertar();
        CopiarCampos(c.qCopiadet, c.cDestino, 0);
        c.cDestino.asignar(0, Valor(1000000 + i));
        c.cDestino.asignar(18, Valor(0));
        c.cDestino.publicar();
        if (c.cDestino.aplicar() != 0) throw std::runtime_error("detail row refused");
        c.cDestino.cerrar();
    });
    c.qCopiadet.cerrar();
    {
        Preparada det(origen.get(), traOrigen->get(),
                      "select * from facturas_detalle where fact_id = 1");
        if (!det.leerUna(traOrigen->get())) throw std::runtime_error("no source detail");
        Preparada ins(
            destino.get(), lectura->get(),
            "INSERT INTO FACTURAS_DETALLE VALUES (" + Columnas(det.salida.cantidad()) + ")");
        d.directo[kFilaDetalle] = Microsegundos(veces, [&](int i) {
            PonerEntero(det.salida, det.fila.data(), 0, 2000000 + i);
            PonerEntero(det.salida, det.fila.data(), 18, 0);
            insertar(ins, det.salida, det.fila.data());
        });
    }

    // The same row inside an entry's transaction: the apply commits nothing, the entry
    // commits once after all rows (its commit shared out among them).
    auto filaEnDestino = [&](int64_t id) {
        c.cDestino.cerrar();
        c.cDestino.texto("SELECT * FROM FACTURAS_DETALLE WHERE FACT_ID = 0");
        c.cDestino.abrir();
        c.cDestino.insertar();
        CopiarCampos(c.qCopiadet, c.cDestino, 0);
        c.cDestino.asignar(0, Valor(id));
        c.cDestino.asignar(18, Valor(0));
        c.cDestino.publicar();
        if (c.cDestino.aplicar() != 0) throw std::runtime_error("detail row refused");
        c.cDestino.cerrar();
    };
    // Reopened because it was closed after the previous step; filaEnDestino copies from its
    // current row, the first detail of invoice 1.
    c.qCopiadet.abrir();
    {
        GrupoEntradas grupo(c.dbEnvio);
        std::optional<EntradaDelGrupo> entrada(std::in_place, grupo);
        // One group and one entry hold all veces rows; both commit inside the last timed call, so
        // that cost is spread over the rows.
        d.capa[kFilaEnEntrada] = Microsegundos(veces, [&](int i) {
            filaEnDestino(3000000 + i);
            if (i == veces) {
                entrada->confirmar();
                grupo.confirmar();
            }
        });
    }
    // A group and an entry per row, so each call pays a whole entry's begin, apply and commit.
    d.capa[kEntrada] = Microsegundos(veces, [&](int i) {
        GrupoEntradas grupo(c.dbEnvio);
        EntradaDelGrupo entrada(grupo);
        filaEnDestino(4000000 + i);
        entrada.confirmar();
        grupo.confirmar();
    });
    c.qCopiadet.cerrar();
    {
        Preparada det(origen.get(), traOrigen->get(),
                      "select * from facturas_detalle where fact_id = 1");
        if (!det.leerUna(traOrigen->get())) throw std::runtime_error("no source detail");
        Preparada ins(
            destino.get(), lectura->get(),
            "INSERT INTO FACTURAS_DETALLE VALUES (" + Columnas(det.salida.cantidad()) + ")");
        // The client's counterpart of the entry: one write transaction for all rows, committed on
        // the last call. kEntrada's client side then commits each row alone.
        std::optional<TransaccionCliente> t;
        t.emplace(destino.get(), kTpbEscritura, sizeof kTpbEscritura);
        d.directo[kFilaEnEntrada] = Microsegundos(veces, [&](int i) {
            PonerEntero(det.salida, det.fila.data(), 0, 5000000 + i);
            PonerEntero(det.salida, det.fila.data(), 18, 0);
            ins.ejecutar(t->get(), &det.salida, det.fila.data());
            if (i == veces) t->confirmar();
        });
        d.directo[kEntrada] = Microsegundos(veces, [&](int i) {
            PonerEntero(det.salida, det.fila.data(), 0, 6000000 + i);
            PonerEntero(det.salida, det.fila.data(), 18, 0);
            insertar(ins, det.salida, det.fila.data());
        });
    }

    // Only constructs and destroys a prepared select, the prepare and free that its label names.
    d.directo[kPreparar] = Microsegundos(veces, [&](int) {
        Preparada p(origen.get(), traOrigen->get(), "select * from facturas where fact_id = ?");
    });
    // Starts and commits a read transaction with nothing done in it.
    d.directo[kLecturaVacia] = Microsegundos(veces, [&](int) {
        TransaccionCliente t(destino.get(), kTpbLectura, sizeof kTpbLectura);
        t.confirmar();
    });

    // Reached only when no step threw, so hecha marks the figures as complete.
    lectura->confirmar();
    traOrigen->confirmar();
    destino.desconectar();
    origen.desconectar();
    c.liberar();
    d.hecha = true;
    return d;
}

}  // namespace

// Prints one table per access in o.accesos, each step measured o.documentos times. excess is layer
// minus client; a step without a layer figure shows a dash and no excess.
void Pasos(const Opciones& o) {
    const int veces = o.documentos;
    std::printf("## cost of each step of an entry, us, %d times each\n\n", veces);
    for (Acceso acceso : o.accesos) {
        const Desglose d = Aparte<Desglose>([&] { return MedirPasos(acceso, veces); });
        std::printf("%s:\n", NombreAccesoCorto(acceso));
        if (!d.hecha) {
            std::printf("    %s\n\n", d.nota);
            continue;
        }
        std::printf("    %-66s %9s %9s %9s\n", "step", "layer", "client", "excess");
        for (int p = 0; p < kPasos; ++p) {
            if (d.capa[p] < 0)
                std::printf("    %-66s %9s %9.1f %9s\n", kNombrePaso[p], "-", d.directo[p], "");
            else
                std::printf("    %-66s %9.1f %9.1f %9.1f\n", kNombrePaso[p], d.capa[p],
                            d.directo[p], d.capa[p] - d.directo[p]);
        }
        std::printf("\n");
        std::fflush(stdout);
    }
}

}  // namespace velmora::banco
