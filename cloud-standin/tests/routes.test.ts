import { describe, expect, it } from 'vitest';
import { hostAllowed, originAllowed } from '../src/app';
import { checkHandlers, handlers } from '../src/handlers';
import { RouteTable } from '../src/routes';

describe('the route table', () => {
  const table = new RouteTable();

  it.each([
    ['helpers.list', 'collection'],
    ['helpers.add', 'collection'],
    ['helpers.get', 'item'],
    ['helpers.remove', 'item'],
    ['helpers.skills.update', 'item'],
    ['conversations.sendMessage', 'collection'],
    ['recurringTasks.getRun', 'item'],
    ['user.updatePreferences', 'document'],
    ['helpers.getCustomConfig', 'document'],
    ['conversations.editMessage', 'document'],
    ['goals.suggestAgain', 'document'],
  ])('treats %s as a %s route', (name, shape) => {
    expect(table.named(name)?.shape).toBe(shape);
  });

  it.each([
    ['GET', '/knowledge/search', 'knowledge.search', {}],
    ['GET', '/knowledge/folders', 'knowledge.listFolders', {}],
    ['GET', '/knowledge/e1', 'knowledge.get', { entryId: 'e1' }],
    ['DELETE', '/memory/all', 'memory.resetAll', {}],
    ['DELETE', '/memory/m1', 'memory.forget', { memoryId: 'm1' }],
    ['GET', '/portals/pending', 'portals.pending', {}],
    ['GET', '/auth/verify/..%2Fadmin', 'auth.verify', { token: '../admin' }],
    ['GET', '/update/latest.json', 'updates.latestManifest', {}],
  ])('matches %s %s to %s, a literal segment before a parameter', (method, path, name, params) => {
    const match = table.match(method, path);
    expect(match).toMatchObject({ kind: 'found', route: { name }, params });
  });

  it.each([
    ['/tasks', '', 'tasks.list'],
    ['/tasks', 'status=running', 'tasks.list'],
    ['/tasks', 'limit=50', 'tasks.recent'],
    ['/tasks/t1', 'limit=50', 'tasks.get'],
  ])('names GET %s?%s by the query fields it carries: %s', (path, query, name) => {
    const match = table.match('GET', path, new URLSearchParams(query));
    expect(match).toMatchObject({ kind: 'found', route: { name } });
  });

  it.each([
    ['a path of no operation', 'GET', '/nothing/here', { kind: 'none' }],
    ['an empty parameter', 'GET', '/helpers/', { kind: 'none' }],
    ['a broken escape', 'GET', '/helpers/%E0%A4%A', { kind: 'none' }],
    ['another method', 'PUT', '/helpers', { kind: 'wrong-method', allowed: ['GET', 'POST'] }],
  ])('answers %s', (_label, method, path, expected) => {
    expect(table.match(method, path)).toEqual(expected);
  });

  it('refuses to start with a handler that names no catalogue operation', () => {
    expect(() => checkHandlers(table, { ...handlers, 'helpers.gone': { handle: () => ({}) } })).toThrow(
      /helpers\.gone/,
    );
    expect(() => checkHandlers(table)).not.toThrow();
  });
});

describe('origins', () => {
  it.each([
    ['http://localhost:5173', true],
    ['http://127.0.0.1:5173', true],
    ['olvy://localhost', true],
    ['http://127.0.0.1:4173', false],
    ['http://localhost:8080', false],
    ['http://[::1]:5173', false],
    ['https://localhost:5173', false],
    ['olvy://evil.example', false],
    ['chrome-extension://abcdefghijklmnop', false],
    ['file://', false],
    ['https://evil.example', false],
    ['http://localhost.evil.example', false],
    ['null', false],
  ])('%s may read answers: %s', (origin, allowed) => {
    expect(originAllowed(origin)).toBe(allowed);
  });

  it.each([
    ['127.0.0.1:8420', true],
    ['localhost:8420', true],
    ['LOCALHOST:1', true],
    [undefined, false],
    ['', false],
    ['127.0.0.1', false],
    ['evil.example:8420', false],
    ['127.0.0.1.evil.example:8420', false],
    ['localhost:8420@evil.example', false],
    ['[::1]:8420', false],
  ])('the host %s is answered: %s', (host, allowed) => {
    expect(hostAllowed(host)).toBe(allowed);
  });

  it('lets a configured origin in', () => {
    expect(originAllowed('https://app.example', ['https://app.example'])).toBe(true);
  });
});
