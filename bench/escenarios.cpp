/*
 * Runs the benchmark's measurements. Each one builds a fresh test installation, fills company 001
 * with the workload through a child, and then, in another child, times either the program's own
 * send or receive run (SpeedButton1Click with recorded dialogs) or a floor at the chosen commit
 * grain, and checks the target's counts against the workload. Cronometro takes wall time,
 * processor time, peak memory and, through the server, the segments sent. EnHijo turns exceptions
 * into notes that hide the installation's folder. PrepararArchivo produces the transfer file that
 * MedirRecepcion later copies in as company 001's envio.fdb. CarpetaTemporal holds a temporary
 * folder that is removed with everything in it.
 */
#include "bench/escenarios.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <optional>

#include "bench/latencia.h"
#include "bench/piso_envio.h"
#include "bench/piso_recepcion.h"
#include "envio/corrida_envio.h"
#include "foundation/clave.h"
#include "foundation/errores.h"
#include "foundation/historial.h"
#include "recepcion/corrida_recepcion.h"
#include "tests/soporte/dialogos_grabados.h"
#include "transfer/conciliacion.h"

namespace velmora::banco {

namespace fs = std::filesystem;

const char* NombreAccesoCorto(Acceso acceso) {
    return acceso == Acceso::Servidor ? "servidor" : "embebido";
}

const char* NombreModo(bool enLinea) {
    return enLinea ? "en-linea" : "fuera-de-linea";
}

namespace {

// Notes name no folder of the machine: the installation's root becomes a word.
std::string SinRaiz(std::string texto, const std::string& raiz) {
    // Replaces every occurrence: with raiz "/tmp/banco-ab12", "/tmp/banco-ab12/datos/x" becomes
    // "<installation>/datos/x".
    for (size_t p; (p = texto.find(raiz)) != std::string::npos;)
        texto.replace(p, raiz.size(), "<installation>");
    return texto;
}

// Runs `medir` in a child; its exceptions become notes without the installation's folder.
template <class F>
Medida EnHijo(const prueba::Instalacion& inst, F&& medir) {
    // Only std::exception becomes a note; the Medida it returns does not set hecha, and callers
    // such as Llenar read that as a failure.
    return Aparte<Medida>([&] {
        try {
            return medir();
        } catch (const std::exception& error) {
            Medida m;
            Anotar(m, "aborted: " + SinRaiz(error.what(), inst.raiz()));
            return m;
        }
    });
}

void Llenar(const prueba::Instalacion& inst, Acceso acceso, const Lote& lote) {
    const Medida m = EnHijo(inst, [&] {
        // The workload's SQL block goes into company 001; without hecha the error carries the
        // child's note.
        prueba::EjecutarSql(inst.compania(acceso, "001"), {BloqueOrigen(lote)});
        Medida r;
        r.hecha = true;
        return r;
    });
    if (!m.hecha) throw std::runtime_error(std::string("filling the origin: ") + m.nota);
}

DatosAcceso DatosDe(const prueba::Instalacion& inst, prueba::Acceso acceso) {
    const std::string servidor = inst.servidor(acceso);
    // The origin and the target use the same user, encrypted password and server.
    return {prueba::kUsuario, EncriptarClave(prueba::kClave), servidor,
            prueba::kUsuario, EncriptarClave(prueba::kClave), servidor};
}

std::vector<TipoDocumento> Tipos(const prueba::Instalacion& inst, prueba::Acceso acceso,
                                 const Lote& lote) {
    std::vector<TipoDocumento> tipos;
    // Document types are read from the shared sop/velmora.fdb in code order.
    for (const auto& fila :
         prueba::Consultar(inst.ubicacion(acceso, "sop/velmora.fdb"),
                           "SELECT TIDO_COD, TIDO_NOMLARGO FROM TIPO_DOCUMENTO ORDER BY TIDO_COD"))
        tipos.push_back({int(fila[0].comoEntero()), fila[1].comoTexto(), true});
    // The SinManejador workload also lists kTipoSinManejador, which that query does not return.
    if (lote.carga == Carga::SinManejador)
        tipos.push_back({kTipoSinManejador, "SIN MANEJADOR", true});
    return tipos;
}

// The first error the run showed, for the notes.
void AnotarErrores(Medida& m, const DialogosGrabados& d, const std::string& raiz) {
    long errores = 0;
    std::string primero;
    for (const Llamada& l : d.llamadas())
        if (l.tipo == Llamada::Tipo::kError && errores++ == 0) primero = l.texto;
    if (errores)
        Anotar(m,
               std::to_string(errores) + " error(s) shown, the first: " + SinRaiz(primero, raiz));
}

// The clock of a measurement: wall time, the process's processor time and, through the
// server, the segments sent to it; behind a relay, also those sent past it, which must be
// none.
class Cronometro {
  public:
    explicit Cronometro(Acceso acceso) : contar_(acceso == Acceso::Servidor) {}

    // The counters are reset on each start, so a Cronometro can be started again; the relay
    // counter exists only when PuertoTrasRelevo gives a nonzero port.
    void iniciar() {
        segmentos_.reset();
        directos_.reset();
        inicio_ = Reloj::now();
        cpu_ = CpuSegundos();
        if (contar_) segmentos_.emplace(PuertoServidor());
        if (contar_ && PuertoTrasRelevo()) directos_.emplace(PuertoTrasRelevo());
    }
    // Stops it into the record, with the peak memory so far.
    void parar(Medida& m) {
        m.segundos = std::chrono::duration<double>(Reloj::now() - inicio_).count();
        m.cpuSegundos = CpuSegundos() - cpu_;
        m.rssKiB = RssKiB();
        if (segmentos_) m.segmentos = segmentos_->parar();
        // A nonzero count past the relay becomes a note; no relay, or a count of 0, adds nothing.
        if (const long directos = directos_ ? directos_->parar() : 0)
            Anotar(m, "PAST THE RELAY: " + std::to_string(directos) +
                          " segments went straight to the server");
    }

  private:
    bool contar_;
    Reloj::time_point inicio_ = Reloj::now();
    double cpu_ = 0;
    std::optional<ContadorSegmentos> segmentos_, directos_;
};

// Corrida, PisoPorEntrada and any other side map to one commit per entry.
Confirmacion ConfirmacionDe(Lado lado) {
    switch (lado) {
        case Lado::PisoPorGrupo:
            return Confirmacion::PorGrupo;
        case Lado::PisoPorAplicacion:
            return Confirmacion::PorAplicacion;
        default:
            return Confirmacion::PorEntrada;
    }
}

void CopiarAbierto(const std::string& desde, const std::string& hacia) {
    fs::create_directories(fs::path(hacia).parent_path());
    // overwrite_existing lets the same path be prepared again.
    fs::copy_file(desde, hacia, fs::copy_options::overwrite_existing);
    // The server's user reads and writes it as the installation's own files.
    chmod(hacia.c_str(), 0666);
}

// Compares the send's target and the origin's marks with what the workload asks for.
void VerificarEnvio(const prueba::Instalacion& inst, const ConfiguracionEnvio& c,
                    const std::string& destino, Medida& m) {
    const Conteo cuenta = Contar(destino);
    const Lote& l = c.lote;
    m.filas = cuenta.filas;
    m.filasEsperadas = l.filasDocumento();
    const std::string origen = inst.compania(c.acceso, "001");
    const long marcadas =
        prueba::Consultar(origen, "SELECT COUNT(*) FROM AUDITORIA WHERE AUDI_ENVIO = 'S'")
            .at(0)[0]
            .comoEntero();
    // Online, the target is company 002 and gets no journal rows. Offline, it is the transfer file
    // and must hold one per entry (500 entries give 500 rows). Either way, every entry must be
    // marked sent in the origin.
    const long auditoria = c.enLinea ? 0 : l.entradas;
    m.verificada = m.filas == m.filasEsperadas && marcadas == l.entradas &&
                   cuenta.referencias == l.referencias() && cuenta.auditoria == auditoria;
    if (m.verificada) return;
    Anotar(m, "NOT VERIFIED: the target holds " + std::to_string(m.filas) + " of " +
                  std::to_string(m.filasEsperadas) + " document rows and " +
                  std::to_string(cuenta.auditoria) + " of " + std::to_string(auditoria) +
                  " journal rows, " + std::to_string(cuenta.referencias) + " of " +
                  std::to_string(l.referencias()) + " receipt references resolved; " +
                  std::to_string(marcadas) + " of " + std::to_string(l.entradas) +
                  " entries marked sent");
    std::string pendientes;
    // Lists the entries still unsent by type, as "10: 3, 20: 1".
    for (const auto& f : prueba::Consultar(origen,
                                           "SELECT TIDO_COD, COUNT(*) FROM AUDITORIA WHERE "
                                           "AUDI_ENVIO = 'N' GROUP BY TIDO_COD ORDER BY 1"))
        pendientes += (pendientes.empty() ? "" : ", ") + f[0].comoTexto() + ": " + f[1].comoTexto();
    if (!pendientes.empty()) Anotar(m, "unsent entries by type {" + pendientes + "}");
}

void VerificarRecepcion(const Lote& l, const std::string& destino, Medida& m) {
    const Conteo cuenta = Contar(destino);
    m.filas = cuenta.filas;
    m.filasEsperadas = l.filasDocumento();
    // A received destination must hold no journal rows.
    m.verificada = m.filas == m.filasEsperadas && cuenta.auditoria == 0 &&
                   cuenta.referencias == l.referencias();
    if (!m.verificada)
        Anotar(m, "NOT VERIFIED: the destination holds " + std::to_string(m.filas) + " of " +
                      std::to_string(m.filasEsperadas) + " document rows, " +
                      std::to_string(cuenta.auditoria) + " journal rows, " +
                      std::to_string(cuenta.referencias) + " of " +
                      std::to_string(l.referencias()) + " receipt references resolved");
}

// Set by HistorialEnCorridas before the measurements, and read by both the preparation and the
// runs.
bool historialEnCorridas = true;

// The installation's history laid out, untimed, where the runs keep one.
void PrepararHistorial(const prueba::Instalacion& inst) {
    if (historialEnCorridas) CrearHistorial(inst.raiz());
}

// The send run with the window's defaults; not timed here.
ResultadoEnvio Enviar(const prueba::Instalacion& inst, prueba::Acceso acceso, bool enLinea,
                      const std::vector<TipoDocumento>& tipos, DialogosGrabados& dialogos,
                      Cronometro* cronometro = nullptr) {
    // The window component owns the send's components, and its dialog providers record into
    // dialogos.
    Componente ventana(nullptr, "Tfprincipal");
    ComponentesEnvio componentes(&ventana);
    ConfigurarProviders(ventana, dialogos);
    ParametrosEnvio p;
    p.textoCompaniaOrigen = "Origen";
    p.companiaOrigen = "001";
    p.textoCompaniaDestino = "Destino";
    p.companiaDestino = "002";
    p.acceso = DatosDe(inst, acceso);
    p.enLinea = enLinea;
    p.tipos = tipos;
    p.historial = historialEnCorridas;
    SinProgreso progreso;
    // The clock starts after the setup, so building the components and parameters is not timed.
    if (cronometro) cronometro->iniciar();
    ResultadoEnvio r;
    try {
        r = SpeedButton1Click(p, componentes, dialogos, progreso);
    } catch (...) {
        // The components are released on failure as well, before the exception goes on.
        componentes.liberar();
        throw;
    }
    // The end of the program releases the sessions, which commits the journal marks.
    componentes.liberar();
    return r;
}

}  // namespace

void HistorialEnCorridas(bool historial) {
    historialEnCorridas = historial;
}

Medida MedirEnvio(const ConfiguracionEnvio& c) {
    prueba::Instalacion inst;
    inst.registrar({inst.servidor(c.acceso)});
    PrepararHistorial(inst);
    Llenar(inst, c.acceso, c.lote);
    return EnHijo(inst, [&] {
        // Online, the target is company 002; offline, it is the transfer file under datos/002.
        const std::string destino = c.enLinea ? inst.compania(c.acceso, "002")
                                              : inst.ubicacion(c.acceso, "datos/002/envio.fdb");
        Medida m;
        Cronometro reloj(c.acceso);
        if (c.lado == Lado::Corrida) {
            const std::vector<TipoDocumento> tipos = Tipos(inst, c.acceso, c.lote);
            DialogosGrabados dialogos;
            const ResultadoEnvio r = Enviar(inst, c.acceso, c.enLinea, tipos, dialogos, &reloj);
            reloj.parar(m);
            m.entradas = r.conteo.visitadas;
            m.enviadas = r.conteo.copiadas;
            m.fallidas = r.conteo.fallidas;
            if (r.conteo.detenido) Anotar(m, "run stopped at a failure");
            AnotarErrores(m, dialogos, inst.raiz());
        } else {
            reloj.iniciar();
            // The run starts from a fresh copy of the template: so does the floor.
            if (!c.enLinea)
                fs::copy_file(inst.ruta("sop/envio.fdb"), inst.ruta("datos/002/envio.fdb"),
                              fs::copy_options::overwrite_existing);
            m = PisoEnvio(inst.compania(c.acceso, "001"), destino, c.enLinea,
                          ConfirmacionDe(c.lado), c.grupo, inst.ruta("ENVIO.TXT"));
            reloj.parar(m);
        }
        // The run and the floors are checked by the same rule.
        VerificarEnvio(inst, c, destino, m);
        m.hecha = true;
        return m;
    });
}

Medida MedirConciliacion(Acceso acceso, const Lote& lote) {
    prueba::Instalacion inst;
    inst.registrar({inst.servidor(acceso)});
    PrepararHistorial(inst);
    Llenar(inst, acceso, lote);
    return EnHijo(inst, [&] {
        Medida m;
        {
            // The send runs first, untimed, in its own block, so its dialogs are gone before the
            // reconciliation is timed.
            DialogosGrabados dialogos;
            const ResultadoEnvio r = Enviar(inst, acceso, true, Tipos(inst, acceso, lote), dialogos);
            if (r.conteo.fallidas) Anotar(m, "the send before it failed entries");
        }
        ParametrosConciliacion p;
        p.acceso = DatosDe(inst, acceso);
        p.companiaOrigen = "001";
        p.companiaDestino = "002";
        Cronometro reloj(acceso);
        reloj.iniciar();
        const Conciliacion c = Conciliar(p);
        reloj.parar(m);
        m.entradas = long(c.documentos.size());
        for (const DocumentoConciliado& d : c.documentos)
            if (d.resultado == ResultadoDocumento::Igual) ++m.enviadas;
        m.fallidas = m.entradas - m.enviadas;
        // The measurement is verified only when every document is equal and there was at least
        // one, so an empty reconciliation does not pass.
        m.verificada = c.todoIgual() && m.entradas > 0;
        if (!m.verificada)
            Anotar(m, "NOT VERIFIED: " + std::to_string(m.enviadas) + " of " +
                          std::to_string(m.entradas) + " documents equal");
        m.hecha = true;
        return m;
    });
}

Medida PrepararArchivo(const Lote& lote, const std::string& ruta) {
    // Always embedded and offline: the file is the envio.fdb the send leaves under datos/002.
    const Acceso acceso = Acceso::Embebido;
    prueba::Instalacion inst;
    inst.registrar({inst.servidor(acceso)});
    Llenar(inst, acceso, lote);
    Medida m = EnHijo(inst, [&] {
        DialogosGrabados dialogos;
        const ResultadoEnvio r = Enviar(inst, acceso, false, Tipos(inst, acceso, lote), dialogos);
        Medida p;
        p.entradas = r.conteo.visitadas;
        p.enviadas = r.conteo.copiadas;
        p.fallidas = r.conteo.fallidas;
        AnotarErrores(p, dialogos, inst.raiz());
        const Conteo cuenta = Contar(inst.ubicacion(acceso, "datos/002/envio.fdb"));
        p.filas = cuenta.filas;
        p.filasEsperadas = lote.filasDocumento();
        // A transfer file needs one journal row per entry and no failed entry.
        p.verificada =
            p.filas == p.filasEsperadas && cuenta.auditoria == lote.entradas && !p.fallidas;
        if (!p.verificada)
            Anotar(p, "NOT VERIFIED: the transfer file holds " + std::to_string(p.filas) + " of " +
                          std::to_string(p.filasEsperadas) + " document rows and " +
                          std::to_string(cuenta.auditoria) + " journal rows");
        p.hecha = true;
        return p;
    });
    // The file is copied out only when the child finished; otherwise only the note comes back.
    if (m.hecha) CopiarAbierto(inst.ruta("datos/002/envio.fdb"), ruta);
    return m;
}

Medida MedirRecepcion(const ConfiguracionRecepcion& c) {
    prueba::Instalacion inst;
    inst.registrar({inst.servidor(c.acceso)});
    PrepararHistorial(inst);
    // The prepared file becomes company 001's envio.fdb before the child starts.
    CopiarAbierto(c.archivo, inst.ruta("datos/001/envio.fdb"));
    return EnHijo(inst, [&] {
        const std::string destino = inst.compania(c.acceso, "002");
        Medida m;
        Cronometro reloj(c.acceso);
        if (c.lado == Lado::Corrida) {
            Componente ventana(nullptr, "Tfprincipal");
            ComponentesRecepcion componentes(&ventana);
            DialogosGrabados dialogos;
            ConfigurarProviders(ventana, dialogos);
            ParametrosRecepcion p;
            p.companiaOrigen = "001";
            p.companiaDestino = "002";
            p.acceso = DatosDe(inst, c.acceso);
            p.tipos = Tipos(inst, c.acceso, c.lote);
            p.historial = historialEnCorridas;
            SinProgreso progreso;
            reloj.iniciar();
            ResultadoRecepcion r;
            try {
                r = SpeedButton1Click(p, componentes, dialogos, progreso);
            } catch (...) {
                componentes.liberar();
                throw;
            }
            componentes.liberar();
            reloj.parar(m);
            m.entradas = r.conteo.visitadas;
            // An entry counts as received when it was visited and did not fail.
            m.enviadas = r.conteo.visitadas - r.conteo.fallidas;
            m.fallidas = r.conteo.fallidas;
            if (r.conteo.detenido) Anotar(m, "run stopped at a failure");
            AnotarErrores(m, dialogos, inst.raiz());
        } else {
            reloj.iniciar();
            // The floor reads the transfer file directly, with no session layer.
            m = PisoRecepcion(inst.ubicacion(c.acceso, "datos/001/envio.fdb"), destino,
                              ConfirmacionDe(c.lado), c.grupo);
            reloj.parar(m);
        }
        VerificarRecepcion(c.lote, destino, m);
        m.hecha = true;
        return m;
    });
}

CarpetaTemporal::CarpetaTemporal() {
    // mkdtemp replaces the six X's in place, so plantilla ends up holding the created folder's
    // name.
    std::string plantilla = (fs::temp_directory_path() / "banco-XXXXXX").string();
    if (!mkdtemp(plantilla.data())) throw std::runtime_error("mkdtemp failed");
    raiz_ = plantilla;
}

CarpetaTemporal::~CarpetaTemporal() {
    std::error_code ignorado;
    // The error_code overload keeps the destructor from throwing when removal fails.
    fs::remove_all(raiz_, ignorado);
}

}  // namespace velmora::banco
