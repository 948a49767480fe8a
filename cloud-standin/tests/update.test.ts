// The release offered to the host's updater: manifest, program bytes and signatures.
import { createHash, createPublicKey, verify } from 'node:crypto';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

const program = Buffer.from('#!/bin/sh\necho new\n');

function lines(base64: string): string[] {
  return Buffer.from(base64, 'base64').toString('utf8').split('\n');
}

/** Checks a minisign signature file against a public-key file, both base64 as the host takes them. */
function verifies(bytes: Buffer, signature: string, pubkey: string): boolean {
  const keyLine = Buffer.from(lines(pubkey)[1] ?? '', 'base64');
  const [, sigText = '', comment = '', globalText = ''] = lines(signature);
  const sig = Buffer.from(sigText, 'base64');
  if (!keyLine.subarray(2, 10).equals(sig.subarray(2, 10))) return false;
  const key = createPublicKey({
    key: { kty: 'OKP', crv: 'Ed25519', x: keyLine.subarray(10).toString('base64url') },
    format: 'jwk',
  });
  const signed = sig.subarray(0, 2).toString() === 'ED' ? createHash('blake2b512').update(bytes).digest() : bytes;
  const trusted = comment.replace(/^trusted comment: /, '');
  return (
    verify(null, signed, key, sig.subarray(10)) &&
    verify(null, Buffer.concat([sig.subarray(10), Buffer.from(trusted)]), key, Buffer.from(globalText, 'base64'))
  );
}

describe('the offered update', () => {
  let t: TestStandin;
  beforeEach(async () => {
    t = await startTestStandin();
  });
  afterEach(async () => {
    await t.close();
  });

  async function offer(signature: 'valid' | 'invalid') {
    const answer = await t.control('/update', {
      method: 'PUT',
      body: {
        version: '2.0.13',
        notes: '## Fixes\n- one',
        pub_date: '2026-12-01T10:00:00Z',
        payload: program.toString('base64'),
        signature,
      },
    });
    expect(answer.status).toBe(200);
    const manifest = await (await t.raw('/api/update/latest.json')).json();
    const entry = manifest.platforms['linux-x86_64'];
    const pubkey = (await t.control('/update/key')).body.pubkey as string;
    return { manifest, entry, pubkey };
  }

  it('serves the manifest, the program outside /api and a signature that verifies with its key', async () => {
    const { manifest, entry, pubkey } = await offer('valid');
    expect(manifest).toMatchObject({ version: '2.0.13', notes: '## Fixes\n- one', pub_date: '2026-12-01T10:00:00Z' });
    const url = new URL(entry.url);
    expect(url.pathname.startsWith('/api')).toBe(false);
    const served = Buffer.from(await (await t.raw(url.pathname)).arrayBuffer());
    expect(served.equals(program)).toBe(true);
    expect(verifies(served, entry.signature, pubkey)).toBe(true);
    expect(verifies(Buffer.from('other bytes'), entry.signature, pubkey)).toBe(false);
  });

  it('signs other bytes for an invalid signature', async () => {
    const { entry, pubkey } = await offer('invalid');
    expect(verifies(program, entry.signature, pubkey)).toBe(false);
  });

  it('journals the update headers of a manifest request', async () => {
    await t.raw('/api/update/latest.json', {
      headers: { 'X-Olvy-App-Version': '2.0.12', 'X-Olvy-App-Platform': 'linux', 'X-Olvy-Update-Check': 'launch' },
    });
    const { body } = await t.control('/journal?operation=updates.latestManifest');
    expect(body.entries).toHaveLength(1);
    expect(body.entries[0].headers).toEqual({
      'X-Olvy-App-Version': '2.0.12',
      'X-Olvy-App-Platform': 'linux',
      'X-Olvy-Update-Check': 'launch',
    });
  });

  it('refuses a release without a version or a base64 payload, and serves nothing before one is set', async () => {
    expect((await t.raw('/downloads/olvy-os')).status).toBe(404);
    for (const body of [
      { payload: '', signature: 'valid' },
      { version: '2.0.13', payload: '***', signature: 'valid' },
      { version: '2.0.13', payload: '', signature: 'maybe' },
    ]) {
      expect((await t.control('/update', { method: 'PUT', body })).status).toBe(400);
    }
  });
});
