/*
 * Checks the client store against a fresh data file: how a new client number is built from a name
 * and made unique against BClients, and how adding, updating and removing clients bind their
 * values and report what happened.
 */
#include "DataFileFixture.h"
#include "cashbook/ClientStore.h"
#include "platform/Db.h"

#include <gtest/gtest.h>

using ClientStoreTest = DataFileFixture;

TEST_F(ClientStoreTest, NewClientNumber)
{
    // The expectations show spaces dropped, letters upper-cased and the result cut to six
    // characters: "Smith & Sons Pty" keeps the ampersand as its sixth.
    EXPECT_EQ(ClientStore::NewClientNumber(db(), "Jo Li"), "JOLI");
    EXPECT_EQ(ClientStore::NewClientNumber(db(), "Smith & Sons Pty"), "SMITH&");
    EXPECT_EQ(ClientStore::NewClientNumber(db(), "3M Australia"), "3MAUST");
    EXPECT_EQ(ClientStore::NewClientNumber(db(), "O'Brien"), "O'BRIE");
    EXPECT_EQ(ClientStore::NewClientNumber(db(), ""), "");
    // Each inserted row uses the same text as both number and name.
    auto add = [&](const QString& n) { Db::exec(db(), "INSERT INTO BClients ([Number], Name) VALUES (?, ?)", {n, n}); };
    add("SMITH");
    add("SMITH1");
    // With SMITH and SMITH1 taken the first free suffix is 2; after SMITH2 to SMITH10 are added it
    // becomes 11.
    EXPECT_EQ(ClientStore::NewClientNumber(db(), "Smith"), "SMITH2");
    for (int i = 2; i <= 10; ++i) add("SMITH" + QString::number(i));
    EXPECT_EQ(ClientStore::NewClientNumber(db(), "Smith"), "SMITH11");
    add("");
    EXPECT_EQ(ClientStore::NewClientNumber(db(), ""), "1");
    add("O'BRIE");
    // The suffix goes after the six-character stem rather than into it.
    EXPECT_EQ(ClientStore::NewClientNumber(db(), "O'Brien"), "O'BRIE1");
}

// Every client write goes through the store: values bound as given (quotes and all), a taken
// number refused, only plain column names taken, and a missing client reported.
TEST_F(ClientStoreTest, AddsUpdatesAndRemovesClients)
{
    ClientStore::Add(db(), {{"Number", "OBRIEN"}, {"Name", "O'Brien'); DROP TABLE BClients; --"}, {"Term", "30-I"}});
    EXPECT_EQ(Db::scalar(db(), "SELECT Name || '|' || Term FROM BClients WHERE [Number] = 'OBRIEN'").toString(),
              "O'Brien'); DROP TABLE BClients; --|30-I");
    EXPECT_THROW(ClientStore::Add(db(), {{"Number", "OBRIEN"}, {"Name", "Again"}}), DbError);
    EXPECT_THROW(ClientStore::Add(db(), {{"Number", "X"}, {"Name] = 1; --", "Y"}}), DbError);
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients WHERE [Number] = 'X'").toInt(), 0);

    EXPECT_TRUE(ClientStore::Update(db(), "OBRIEN", {{"Name", "Dan O'Brien"}, {"Suburb", QVariant()}}));
    EXPECT_EQ(Db::scalar(db(), "SELECT Name FROM BClients WHERE [Number] = 'OBRIEN'").toString(), "Dan O'Brien");
    EXPECT_TRUE(Db::scalar(db(), "SELECT Suburb FROM BClients WHERE [Number] = 'OBRIEN'").isNull());
    EXPECT_FALSE(ClientStore::Update(db(), "NOBODY", {{"Name", "None"}}));
    // An update with no columns reports false even for a client that exists.
    EXPECT_FALSE(ClientStore::Update(db(), "OBRIEN", {}));

    EXPECT_FALSE(ClientStore::Remove(db(), "NOBODY"));
    EXPECT_TRUE(ClientStore::Remove(db(), "OBRIEN"));
    EXPECT_EQ(Db::scalar(db(), "SELECT COUNT(*) FROM BClients WHERE [Number] = 'OBRIEN'").toInt(), 0);
}
