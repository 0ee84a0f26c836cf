/*
 * Serves HTTPS on one network thread, with a coroutine for accepting and one for each connection.
 * A session reads a request within the size and time limits, passes it to the handler, and sleeps
 * on a timer until the answer comes back through the Gate, possibly from another thread. Only the
 * Gate is locked; the session count and the timers belong to the network thread. listen starts
 * that thread, and destruction closes the Gate before stopping it.
 */
#include "http/http_front.h"

#include <QtDebug>

#include <boost/asio/as_tuple.hpp>
#include <boost/asio/co_spawn.hpp>
#include <boost/asio/detached.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/ssl.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/this_coro.hpp>
#include <boost/asio/use_awaitable.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <array>
#include <mutex>
#include <optional>
#include <thread>

#include "http/tls_files.h"

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace http = beast::http;
namespace ssl = asio::ssl;
using tcp = asio::ip::tcp;
using std::chrono::milliseconds;

namespace {

using Stream = beast::ssl_stream<beast::tcp_stream>;
using Awaitable = asio::awaitable<void>;

// Every wait reports its error rather than throwing: a client going away is routine here.
constexpr auto checked = asio::as_tuple(asio::use_awaitable);

// After a refusal the client may still be sending what it announced. Reading and dropping
// that for a moment lets it see the answer: closing on unread data resets the connection,
// and the reset can overtake the answer on its way.
constexpr milliseconds lingerTotal{2000};
// The longest silence tolerated while dropping input: a quiet client is let go after this, a busy
// one after lingerTotal.
constexpr milliseconds lingerQuiet{500};
constexpr milliseconds closeLimit{1000};
constexpr std::size_t readChunk = 4096;

const QString tooLarge = QStringLiteral("La richiesta è troppo grande.");
const QString headersTooLarge = QStringLiteral("Le intestazioni della richiesta sono troppo grandi.");
const QString malformed = QStringLiteral("Richiesta non valida.");

// Lets answers made on other threads reach the network thread while it runs, and drops them
// once it has stopped.
struct Gate
{
    std::mutex mutex;
    // Null means closed. It is read and cleared under the mutex, so the context cannot be
    // destroyed while a post is using it.
    asio::io_context *io = nullptr;

    template<class Work>
    void post(Work work)
    {
        const std::lock_guard lock(mutex);
        if (io)
            asio::post(*io, std::move(work));
    }
    // Once this returns, no post is still inside the context and later ones are dropped, so the
    // context may be torn down.
    void close()
    {
        const std::lock_guard lock(mutex);
        io = nullptr;
    }
};

// Where one request's answer arrives; its session waits on `ready` until that is cancelled.
struct PendingAnswer
{
    // The timer never runs out in practice; cancelling it is the signal that wakes the session.
    explicit PendingAnswer(const asio::any_io_executor &executor)
        : ready(executor, asio::steady_timer::time_point::max())
    {
    }
    asio::steady_timer ready;
    std::optional<HttpAnswer> answer;
};

// Tells input worth a 400 from a connection that is simply over. Socket, TLS and timeout errors
// belong to other categories, so they count as the latter.
bool isParseError(const beast::error_code &error)
{
    static const beast::error_category &httpErrors =
        http::make_error_code(http::error::bad_method).category();
    if (error.category() != httpErrors)
        return false;
    // These mean the client went away or stalled, not that it sent something wrong.
    return error != http::error::end_of_stream && error != http::error::partial_message
           && error != http::error::short_read;
}

// Borrows the bytes without copying, so the array must outlive the view.
beast::string_view view(const QByteArray &bytes)
{
    return {bytes.constData(), std::size_t(bytes.size())};
}

// Copies, because the request crosses to another thread while the parser's text stays with the
// session.
QByteArray bytes(beast::string_view text)
{
    return QByteArray(text.data(), qsizetype(text.size()));
}

} // namespace

struct HttpFront::Impl
{
    Impl(Limits limits, Handler handler) : limits(limits), handler(std::move(handler)) {}
    ~Impl();

    Awaitable acceptLoop();
    Awaitable serve(tcp::socket socket);
    asio::awaitable<HttpAnswer> answerFor(HttpRequest request);
    asio::awaitable<bool> write(Stream &stream, unsigned version, bool keepAlive, bool headOnly,
                                const HttpAnswer &answer);
    Awaitable refuse(Stream &stream, unsigned version, const HttpAnswer &answer);
    Awaitable close(Stream &stream);

    const Limits limits;
    const Handler handler;
    ssl::context tls{ssl::context::tls_server};
    // Held by pointer so that the destructor can destroy it at a chosen moment, ahead of the other
    // members. The 1 tells Asio that a single thread will run it.
    std::unique_ptr<asio::io_context> io = std::make_unique<asio::io_context>(1);
    std::optional<tcp::acceptor> acceptor;
    // Used as a signal more than a clock: a session that ends cancels it to wake acceptLoop.
    std::optional<asio::steady_timer> slotFreed;
    // Shared with the answer callbacks, which may outlive this object and must still find a Gate
    // to be turned away by.
    const std::shared_ptr<Gate> gate = std::make_shared<Gate>();
    int open = 0; // sessions; touched on the network thread only
    std::thread thread;
};

// The order is what makes this work. Closing the Gate keeps other threads out, and stopping and
// joining ends the network thread, so nothing runs concurrently afterwards. The acceptor and timer
// refer to the context and go before it. Destroying the context last frees the suspended sessions,
// whose streams still need the TLS context.
HttpFront::Impl::~Impl()
{
    gate->close();
    io->stop();
    if (thread.joinable())
        thread.join();
    acceptor.reset();
    slotFreed.reset();
    // Destroys the sessions that were still open while what they use is still here.
    io.reset();
}

Awaitable HttpFront::Impl::acceptLoop()
{
    for (;;) {
        // At the limit nothing is accepted, and new clients wait in the system's queue. The count
        // is checked again after each wake-up. No wake-up is lost between check and wait, because
        // sessions end on this same thread.
        while (open >= limits.connections) {
            slotFreed->expires_at(asio::steady_timer::time_point::max());
            co_await slotFreed->async_wait(checked);
        }
        auto [error, socket] = co_await acceptor->async_accept(checked);
        if (error == asio::error::operation_aborted)
            co_return;
        if (error) {
            // Out of descriptors, say: wait for a session to end instead of spinning.
            slotFreed->expires_after(milliseconds(100));
            co_await slotFreed->async_wait(checked);
            continue;
        }
        // Counted before the session starts, so the next turn of the loop already sees it.
        ++open;
        // Runs when the session ends, whether it returned or threw, so its slot is given back in
        // both cases.
        asio::co_spawn(*io, serve(std::move(socket)), [this](std::exception_ptr failure) {
            --open;
            slotFreed->cancel();
            if (failure) {
                try {
                    std::rethrow_exception(failure);
                } catch (const std::exception &error) {
                    qWarning("murvo-service: connection ended by %s", error.what());
                }
            }
        });
    }
}

Awaitable HttpFront::Impl::serve(tcp::socket socket)
{
    // The stream owns the socket, so leaving this coroutine by whichever path closes the
    // connection.
    Stream stream(std::move(socket), tls);
    beast::tcp_stream &connection = beast::get_lowest_layer(stream);
    // The first request's limit runs from the moment the connection was taken, handshake
    // included: a connection that says nothing is not kept for as long as an idle one.
    connection.expires_after(limits.stall);
    const auto [handshakeError] = co_await stream.async_handshake(ssl::stream_base::server, checked);
    if (handshakeError)
        co_return;

    beast::flat_buffer buffer;
    // Each turn handles one request. Later turns first wait under the idle limit for some bytes,
    // then switch to the stall limit; bytes left over from the previous read skip that wait.
    for (bool first = true;; first = false) {
        if (!first && buffer.size() == 0) {
            // Gives memory back while the connection sits idle.
            buffer.shrink_to_fit();
            connection.expires_after(limits.idle);
            // Reading one chunk by hand shows the moment a request begins, which is when the
            // shorter limit has to take over.
            const auto [idleError, received] = co_await stream.async_read_some(buffer.prepare(readChunk), checked);
            if (idleError)
                break;
            buffer.commit(received);
            connection.expires_after(limits.stall);
        } else if (!first) {
            connection.expires_after(limits.stall); // the next request came with the last one
        }

        // A parser serves one message only, while the buffer lives on because it may hold the
        // start of the next.
        http::request_parser<http::string_body> parser;
        parser.header_limit(std::uint32_t(limits.headerBytes));
        parser.body_limit(std::uint64_t(limits.bodyBytes));
        const auto [headerError, headerBytes] = co_await http::async_read_header(stream, buffer, parser, checked);
        if (headerError == http::error::header_limit) {
            const HttpAnswer refusal = HttpAnswer::refusal(431, headersTooLarge);
            // The request's version may not have been read yet, so the answer goes out as
            // HTTP/1.1.
            co_await refuse(stream, 11, refusal);
            co_return;
        }
        // The parser checks a Content-Length against the body limit as it reads the field.
        if (headerError == http::error::body_limit) {
            const HttpAnswer refusal = HttpAnswer::refusal(413, tooLarge);
            co_await refuse(stream, parser.get().version(), refusal);
            co_return;
        }
        if (isParseError(headerError)) {
            const HttpAnswer refusal = HttpAnswer::refusal(400, malformed);
            co_await refuse(stream, 11, refusal);
            co_return;
        }
        // What remains is a client that left or timed out: there is nobody to answer.
        if (headerError)
            break;

        const unsigned version = parser.get().version();
        // A request without a body is already complete once its headers are read.
        if (!parser.is_done()) {
            // Such a client holds its body back until told to go on. An announced length over the
            // limit was refused above, so that body is never invited.
            if (beast::iequals(parser.get()[http::field::expect], "100-continue")) {
                http::response<http::empty_body> goOn{http::status::continue_, version};
                const auto [continueError, continueBytes] = co_await http::async_write(stream, goOn, checked);
                if (continueError)
                    break;
            }
            const auto [bodyError, bodyBytes] = co_await http::async_read(stream, buffer, parser, checked);
            // A chunked body announces no total, so its size can only be found excessive while
            // reading it.
            if (bodyError == http::error::body_limit) {
                const HttpAnswer refusal = HttpAnswer::refusal(413, tooLarge);
                co_await refuse(stream, version, refusal);
                co_return;
            }
            if (isParseError(bodyError)) {
                const HttpAnswer refusal = HttpAnswer::refusal(400, malformed);
                co_await refuse(stream, version, refusal);
                co_return;
            }
            if (bodyError)
                break;
        }

        const http::request<http::string_body> &message = parser.get();
        const bool keepAlive = message.keep_alive();
        const bool headOnly = message.method() == http::verb::head;
        HttpRequest request{bytes(message.method_string()), bytes(message.target()),
                            bytes(message[http::field::authorization]),
                            QByteArray::fromStdString(message.body())};
        const HttpAnswer answer = co_await answerFor(std::move(request));
        // The previous deadline may have passed while the handler was working, and the write would
        // then fail at once.
        connection.expires_after(limits.stall);
        const bool written = co_await write(stream, version, keepAlive, headOnly, answer);
        if (!written || !keepAlive)
            break;
    }
    co_await close(stream);
}

// Hands the request over and suspends until its answer arrives. The handler may respond at once or
// later, from this thread or another: the Gate queues the delivery, so the pending answer is
// touched on the network thread only and needs no lock.
asio::awaitable<HttpAnswer> HttpFront::Impl::answerFor(HttpRequest request)
{
    const asio::any_io_executor executor = co_await asio::this_coro::executor;
    const auto pending = std::make_shared<PendingAnswer>(executor);
    // The answer finds its session only while the session still waits for it; a connection
    // gone meanwhile just lets it fall.
    const std::weak_ptr<PendingAnswer> waiting = pending;
    handler(std::move(request), [gate = gate, waiting](HttpAnswer answer) {
        gate->post([waiting, answer = std::move(answer)]() mutable {
            if (const auto session = waiting.lock()) {
                session->answer = std::move(answer);
                session->ready.cancel();
            }
        });
    });
    // Cancelling wakes only a wait that has begun. The delivery is queued on this thread, so it
    // cannot slip in between this check and the wait.
    if (!pending->answer)
        co_await pending->ready.async_wait(checked);
    if (!pending->answer)
        co_return HttpAnswer::refusal(500, QStringLiteral("Errore interno del server. Riprova più tardi."));
    co_return std::move(*pending->answer);
}

// Sends one answer and reports whether it went out; false tells the caller that the connection is
// no longer usable.
asio::awaitable<bool> HttpFront::Impl::write(Stream &stream, unsigned version, bool keepAlive,
                                             bool headOnly, const HttpAnswer &answer)
{
    http::response<http::string_body> response;
    response.version(version);
    response.result(unsigned(answer.status));
    response.set(http::field::content_type, "application/json; charset=utf-8");
    response.set(http::field::cache_control, "no-store");
    // These are set after the defaults, and set replaces, so an answer's own header wins over one
    // of the same name.
    for (const auto &[name, value] : answer.headers)
        response.set(view(name), view(value));
    response.keep_alive(keepAlive);
    // A HEAD answer states the length its body would have had, but carries no body.
    response.content_length(std::uint64_t(answer.body.size()));
    if (!headOnly)
        response.body().assign(answer.body.constData(), std::size_t(answer.body.size()));
    const auto [error, written] = co_await http::async_write(stream, response, checked);
    co_return !error;
}

// Answers and then ends the connection. It cannot be kept, because the rest of the refused request
// may still be on its way and would be read as the next one.
Awaitable HttpFront::Impl::refuse(Stream &stream, unsigned version, const HttpAnswer &answer)
{
    beast::tcp_stream &connection = beast::get_lowest_layer(stream);
    connection.expires_after(limits.stall);
    const bool written = co_await write(stream, version, false, false, answer);
    if (written) {
        std::array<char, readChunk> dropped;
        const auto until = std::chrono::steady_clock::now() + lingerTotal;
        for (auto left = lingerTotal; left.count() > 0;
             left = std::chrono::duration_cast<milliseconds>(until - std::chrono::steady_clock::now())) {
            // Each read gets the quiet limit or what is left of the total, whichever is less.
            // After 1700 ms, for example, 300 ms remain, so the read waits 300 rather than 500.
            connection.expires_after(std::min(lingerQuiet, left));
            const auto [error, received] = co_await stream.async_read_some(asio::buffer(dropped), checked);
            if (error)
                break;
        }
    }
    co_await close(stream);
}

Awaitable HttpFront::Impl::close(Stream &stream)
{
    beast::tcp_stream &connection = beast::get_lowest_layer(stream);
    // A timeout closes the socket by itself, and then there is nothing left to shut down.
    if (!connection.socket().is_open())
        co_return;
    // Our close_notify goes out, but the client's is not waited for: that would only keep a
    // finished connection open.
    SSL_set_shutdown(stream.native_handle(), SSL_RECEIVED_SHUTDOWN);
    connection.expires_after(closeLimit);
    co_await stream.async_shutdown(checked);
    beast::error_code ignored;
    // The client may already be gone, so a failure here changes nothing.
    connection.socket().shutdown(tcp::socket::shutdown_both, ignored);
    connection.close();
}

HttpFront::HttpFront(Limits limits, Handler handler)
    : d(std::make_unique<Impl>(limits, std::move(handler)))
{
    // Opens the Gate: answers posted from now on have a context to go to.
    d->gate->io = d->io.get();
}

// Defined here because destroying the unique_ptr needs the complete Impl.
HttpFront::~HttpFront() = default;

// Returns the port actually bound, or 0 when a step failed, with the reason in the log. Given port
// 0 the system picks a free one, and the return value is how the caller learns it. The certificate
// and key are loaded first, so a bad pair fails before a socket is opened.
quint16 HttpFront::listen(const TlsFiles &files, const QHostAddress &address, quint16 port)
{
    try {
        const QByteArray certificate = files.certificate.toPem();
        const QByteArray key = files.key.toPem();
        // With the older protocols switched off, TLS 1.2 and newer remain.
        d->tls.set_options(ssl::context::default_workarounds | ssl::context::no_sslv2
                           | ssl::context::no_sslv3 | ssl::context::no_tlsv1
                           | ssl::context::no_tlsv1_1 | ssl::context::single_dh_use);
        d->tls.use_certificate_chain(asio::buffer(certificate.constData(), std::size_t(certificate.size())));
        d->tls.use_private_key(asio::buffer(key.constData(), std::size_t(key.size())), ssl::context::pem);

        const tcp::endpoint endpoint(asio::ip::make_address(address.toString().toStdString()), port);
        d->acceptor.emplace(*d->io);
        d->acceptor->open(endpoint.protocol());
        // Lets a restarted service bind again while connections of the previous run are still
        // winding down.
        d->acceptor->set_option(tcp::acceptor::reuse_address(true));
        d->acceptor->bind(endpoint);
        d->acceptor->listen(asio::socket_base::max_listen_connections);
        const quint16 bound = d->acceptor->local_endpoint().port();

        // Must exist before acceptLoop runs, since the loop uses it without checking.
        d->slotFreed.emplace(*d->io);
        // This only queues the loop, but it has to come before the thread starts: run() returns
        // immediately when the context has no work.
        asio::co_spawn(*d->io, d->acceptLoop(), asio::detached);
        // The bare pointer stays valid because the destructor joins this thread before it destroys
        // the context.
        d->thread = std::thread([io = d->io.get()] { io->run(); });
        return bound;
    } catch (const std::exception &error) {
        qWarning("murvo-service: cannot serve HTTPS: %s", error.what());
        d->acceptor.reset();
        return 0;
    }
}
