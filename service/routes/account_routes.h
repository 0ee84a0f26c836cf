#pragma once

class Accounts;
class Router;
class Sessions;
class WorkerPool;

// auth/register, auth/login, auth/me, auth/logout; the first two hash on the workers.
void addAccountRoutes(Router &router, Accounts &accounts, Sessions &sessions, WorkerPool &workers);
