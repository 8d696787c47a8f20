#include "support/LoopbackDNSServer.h"

#include <QHostAddress>
#include <QTcpSocket>
#include <QUdpSocket>

#include <gtest/gtest.h>

using testing_support::LoopbackDNSServer;
using Transport = LoopbackDNSServer::Transport;

namespace {

QByteArray query(quint16 id, const QByteArray &name, quint16 type = 1)
{
    LoopbackDNSServer::Question question;
    question.name = name;
    question.type = type;
    return LoopbackDNSServer::header(id, 0x0100, 1, 0) + LoopbackDNSServer::questionSection(question);
}

QByteArray framed(const QByteArray &message)
{
    return QByteArray(1, char(message.size() >> 8)) + char(message.size() & 0xff) + message;
}

// Reads whole framed replies until COUNT have come or the wait ends.
QList<QByteArray> readReplies(QTcpSocket &socket, int count)
{
    QList<QByteArray> replies;
    QByteArray buffer;
    while (replies.size() < count && socket.waitForReadyRead(3000)) {
        buffer += socket.readAll();
        while (buffer.size() >= 2) {
            const int length = (quint8(buffer[0]) << 8) | quint8(buffer[1]);
            if (buffer.size() < 2 + length)
                break;
            replies.append(buffer.mid(2, length));
            buffer.remove(0, 2 + length);
        }
    }
    return replies;
}

} // namespace

TEST(LoopbackDNSServer, AnswersEveryQueryOfATcpConnectionFromItsRecords)
{
    LoopbackDNSServer server;
    ASSERT_TRUE(server.isListening());
    server.addRecord({"Example.TEST", 1, 60, LoopbackDNSServer::a("192.0.2.9")});
    server.setBehaviour("gone.test", {3});
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForConnected(3000));
    socket.write(framed(query(7, "example.test")) + framed(query(8, "gone.test")));
    const QList<QByteArray> replies = readReplies(socket, 2);
    ASSERT_EQ(replies.size(), 2);
    EXPECT_EQ(quint8(replies[0][1]), 7);
    EXPECT_EQ(quint8(replies[0][7]), 1) << "one answer";
    EXPECT_TRUE(replies[0].endsWith(LoopbackDNSServer::a("192.0.2.9")));
    EXPECT_EQ(quint8(replies[1][1]), 8);
    EXPECT_EQ(quint8(replies[1][3]) & 0x0f, 3) << "NXDOMAIN";
    EXPECT_EQ(server.queryCount(Transport::tcp), 2);
    EXPECT_EQ(server.queryCount(Transport::udp), 0);
}

TEST(LoopbackDNSServer, AScriptDelaysAndKeepsTheQuestionAsAsked)
{
    LoopbackDNSServer server([](const LoopbackDNSServer::Question &q) {
        return LoopbackDNSServer::Reply {
            LoopbackDNSServer::response(q, {{q.name, 1, 30, LoopbackDNSServer::a("192.0.2.1")}}), 50};
    });
    QUdpSocket socket;
    const QByteArray asked = query(0x1234, "MiXeD.test");
    socket.writeDatagram(asked, QHostAddress::LocalHost, server.port());
    ASSERT_TRUE(socket.waitForReadyRead(3000));
    QByteArray reply(int(socket.pendingDatagramSize()), '\0');
    socket.readDatagram(reply.data(), reply.size());
    EXPECT_EQ(reply.left(2), asked.left(2));
    EXPECT_EQ(reply.mid(12, asked.size() - 12), asked.mid(12)) << "the name keeps its case";
    ASSERT_EQ(server.questions().size(), 1);
    EXPECT_EQ(server.questions().first().name, "mixed.test");
}
