import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { MESSAGE_EVENT, NO_HOST, hasBridge, invoke, listen, windowLabel } from './bridge';
import { HostError, installFakeBridge, type FakeBridge } from '../../test/fake-bridge';

describe('bridge with a host', () => {
  let host: FakeBridge;
  beforeEach(() => {
    host = installFakeBridge();
  });
  afterEach(() => host.remove());

  it('finds the host', () => {
    expect(hasBridge()).toBe(true);
  });

  it('sends the command name and arguments and resolves with the answer', async () => {
    host.handle('is_path_accessible', (args) => args.path === '/tmp');
    await expect(invoke('is_path_accessible', { path: '/tmp' })).resolves.toBe(true);
    expect(host.calls).toHaveLength(1);
    expect(host.calls[0]).toMatchObject({ cmd: 'is_path_accessible', args: { path: '/tmp' } });
  });

  it('sends an empty argument object when none is given', async () => {
    host.handle('get_workspace_info', () => ({ root_path: '/home/a/VeziRA' }));
    await expect(invoke('get_workspace_info')).resolves.toEqual({ root_path: '/home/a/VeziRA' });
    expect(host.calls[0]?.args).toEqual({});
  });

  it('rejects with the host error sentence unchanged', async () => {
    const sentence =
      'invalid args `path` for command `is_path_accessible`: invalid type: integer `5`, expected a string';
    host.handle('is_path_accessible', () => {
      throw new HostError(sentence);
    });
    await expect(invoke('is_path_accessible', { path: 5 })).rejects.toBe(sentence);
  });

  it('keeps concurrent calls apart when answers come back out of order', async () => {
    const first = invoke('a_command', { n: 1 });
    const second = invoke('b_command', { n: 2 });
    const [a, b] = host.calls;
    host.send(JSON.stringify({ kind: 'answer', id: b?.id, ok: true, value: 'second' }));
    host.send(JSON.stringify({ kind: 'answer', id: a?.id, ok: true, value: 'first' }));
    await expect(first).resolves.toBe('first');
    await expect(second).resolves.toBe('second');
  });

  it('ignores answers it did not ask for and messages it cannot read', async () => {
    host.handle('slow', () => 'done');
    const call = invoke('slow');
    for (const text of [
      'not json',
      '[1]',
      '{"kind":"answer","id":"other-1","ok":true,"value":1}',
      '{"kind":"answer","id":7}',
    ]) {
      host.send(text);
    }
    document.dispatchEvent(new CustomEvent(MESSAGE_EVENT, { detail: { kind: 'event' } }));
    await expect(call).resolves.toBe('done');
  });

  it('delivers the payload of the named event until unlistened', async () => {
    const zooms: unknown[] = [];
    const stop = await listen<string>('menu-zoom', (factor) => zooms.push(factor));
    host.emit('menu-zoom', '0.75');
    host.emit('menu-navigate', 'settings');
    stop();
    host.emit('menu-zoom', '2.0');
    expect(zooms).toEqual(['0.75']);
  });

  it('keeps delivering to other listeners when one throws', async () => {
    const seen: unknown[] = [];
    const quiet = vi.spyOn(console, 'error').mockImplementation(() => {});
    const stops = [
      await listen('menu-navigate', () => {
        throw new Error('broken view');
      }),
      await listen('menu-navigate', (payload) => seen.push(payload)),
    ];
    host.emit('menu-navigate', 'settings');
    expect(seen).toEqual(['settings']);
    expect(quiet).toHaveBeenCalledOnce();
    stops.forEach((stop) => stop());
    quiet.mockRestore();
  });
});

describe('bridge without a host', () => {
  it('says there is none, rejects calls and listens to nothing', async () => {
    expect(hasBridge()).toBe(false);
    await expect(invoke('get_workspace_info')).rejects.toThrow(NO_HOST);
    const stop = await listen('menu-zoom', () => {
      throw new Error('must not be called');
    });
    document.dispatchEvent(
      new CustomEvent(MESSAGE_EVENT, { detail: JSON.stringify({ kind: 'event', event: 'menu-zoom', payload: '1.0' }) }),
    );
    expect(() => stop()).not.toThrow();
    expect(windowLabel()).toBeNull();
  });
});

describe('the window label', () => {
  it.each(['main', 'detached-chat-a-b-c'])('reads %s from the host at once', (label) => {
    const host = installFakeBridge(label);
    try {
      expect(windowLabel()).toBe(label);
    } finally {
      host.remove();
    }
  });

  it('is unknown when the host does not answer with a label', () => {
    const host = installFakeBridge();
    const answer = (event: Event) => event.stopImmediatePropagation();
    document.addEventListener('olvy:window', answer, { capture: true });
    try {
      expect(windowLabel()).toBeNull();
    } finally {
      document.removeEventListener('olvy:window', answer, { capture: true });
      host.remove();
    }
  });
});
