#pragma once

class Router;
class Accounts;
class Sessions;

// auth/register, auth/login, auth/me, auth/logout.
void addAccountRoutes(Router &router, Accounts &accounts, Sessions &sessions);
