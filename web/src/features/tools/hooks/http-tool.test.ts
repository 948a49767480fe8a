// @vitest-environment node
import { describe, expect, it } from 'vitest';
import type { WebhookIntegration } from '../../../lib/cloud/webhooks';
import {
  httpToolBody,
  initialHttpAuth,
  initialHttpState,
  mergeAuth,
  type HttpAuth,
  type HttpToolState,
} from './http-tool';

const auth = (fields: Partial<HttpAuth>): HttpAuth => ({
  kind: 'none',
  token: '',
  keyName: '',
  keyValue: '',
  username: '',
  password: '',
  ...fields,
});

const tool = (fields: Partial<WebhookIntegration>): WebhookIntegration => ({ id: 'w1', name: 'Rent', ...fields });

describe('the HTTP tool authentication', () => {
  it.each<[string, string, HttpAuth, string]>([
    [
      'a bearer token over text that is not JSON',
      'not json',
      auth({ kind: 'bearer', token: 't' }),
      '{\n  "Authorization": "Bearer t"\n}',
    ],
    ['a bearer token over no headers', '', auth({ kind: 'bearer', token: 't' }), '{\n  "Authorization": "Bearer t"\n}'],
    [
      'a bearer token beside other headers',
      '{"Accept":"x"}',
      auth({ kind: 'bearer', token: 't' }),
      '{\n  "Accept": "x",\n  "Authorization": "Bearer t"\n}',
    ],
    [
      'a bearer token over a JSON array',
      '[1]',
      auth({ kind: 'bearer', token: 't' }),
      '{\n  "Authorization": "Bearer t"\n}',
    ],
    ['an API key', '', auth({ kind: 'api_key', keyName: 'X-API-Key', keyValue: 'k' }), '{\n  "X-API-Key": "k"\n}'],
    [
      'basic over UTF-8 credentials',
      '',
      auth({ kind: 'basic', username: 'ü', password: 'pässword' }),
      '{\n  "Authorization": "Basic w7w6cMOkc3N3b3Jk"\n}',
    ],
    ['an empty token', 'keep', auth({ kind: 'bearer', token: '' }), 'keep'],
    ['an API key without a value', 'keep', auth({ kind: 'api_key', keyName: 'X' }), 'keep'],
    ['basic without a username', 'keep', auth({ kind: 'basic', password: 'p' }), 'keep'],
    ['none', 'keep', auth({ kind: 'none', token: 't' }), 'keep'],
  ])('merges %s', (_case, headers, chosen, merged) => {
    expect(mergeAuth(headers, chosen)).toBe(merged);
  });

  it.each<[unknown, Partial<HttpAuth>]>([
    [{ Authorization: 'Bearer abc' }, { kind: 'bearer', token: 'abc' }],
    ['{"Authorization":"Basic dTpw"}', { kind: 'basic', username: '', password: '' }],
    [
      { 'Content-Type': 'application/json', 'X-Key': 'v' },
      { kind: 'api_key', keyName: 'X-Key', keyValue: 'v' },
    ],
    [{ 'Content-Type': 'application/json' }, { kind: 'none' }],
    ['not json', { kind: 'none' }],
    [undefined, { kind: 'none' }],
  ])('reads stored headers %j as %o', (headers, expected) => {
    expect(initialHttpAuth(headers)).toEqual(auth(expected));
  });

  it('keeps a stored Basic header when saved without a username', () => {
    const state = initialHttpState(tool({ url_pattern: 'https://x.test', headers: { Authorization: 'Basic dTpw' } }));
    expect(state.auth.kind).toBe('basic');
    expect(state.mode).toBe('expression');
    expect(JSON.parse(httpToolBody(state).headers_template ?? '')).toEqual({ Authorization: 'Basic dTpw' });
  });
});

describe('the HTTP tool body', () => {
  const base: HttpToolState = { ...initialHttpState(null), name: 'Rent', url: 'https://x.test', method: 'GET' };

  it('leaves out every empty part, and all-blank rows send no headers at all', () => {
    const body = httpToolBody({
      ...base,
      rows: { headers: [{ key: ' ', value: 'v' }], query: [{ key: '', value: '' }], body: [{ key: '', value: '' }] },
    });
    expect(body).toEqual({ name: 'Rent', description: '', http_method: 'GET', url_pattern: 'https://x.test' });
  });

  it('sends the rows in fields mode and the texts in JSON mode, the body whatever the method', () => {
    const fields = httpToolBody({ ...base, rows: { ...base.rows, body: [{ key: 'a', value: '1' }] } });
    expect(fields.body_template).toBe('{\n  "a": "1"\n}');
    const texts = httpToolBody({ ...base, mode: 'expression', texts: { headers: '', query: '{"q":1}', body: '' } });
    expect(texts.query_template).toBe('{"q":1}');
  });

  it('opens a stored tool in JSON mode with its parts as text', () => {
    const state = initialHttpState(tool({ query_params: { q: 'x' }, body_template: '{"raw":1}' }));
    expect(state.mode).toBe('expression');
    expect(state.texts).toEqual({ headers: '', query: '{\n  "q": "x"\n}', body: '{"raw":1}' });
    expect(initialHttpState(tool({})).mode).toBe('fields');
  });
});
