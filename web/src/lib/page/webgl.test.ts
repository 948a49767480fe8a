// @vitest-environment node
import { describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../../test/fakes';
import { isWebGLError, markWebGLBroken, probeWebGL, webglStatusStore, webglUsable } from './webgl';

function canvasWith(contexts: Record<string, unknown>): () => HTMLCanvasElement {
  return () => ({ getContext: (kind: string) => contexts[kind] ?? null }) as unknown as HTMLCanvasElement;
}

const current = () => {
  const { status: now, reason } = webglStatusStore.getState();
  return { status: now, reason };
};

const gl = (loseContext = vi.fn()) => ({
  getExtension: (name: string) => (name === 'WEBGL_lose_context' ? { loseContext } : null),
});

describe('graphics probe', () => {
  it.each([
    ['the page address says webgl=off', memoryStorage(), '?webgl=off'],
    ['page storage says olvy.webgl=off', memoryStorage({ 'olvy.webgl': 'off' }), ''],
  ])('is forced off when %s, without touching a canvas', (_label, storage, search) => {
    const createCanvas = vi.fn(canvasWith({ webgl2: gl() }));
    expect(probeWebGL({ storage, search, createCanvas })).toBe(false);
    expect(current()).toEqual({ status: 'forced-off', reason: 'QA override (?webgl=off / olvy.webgl=off)' });
    expect(createCanvas).not.toHaveBeenCalled();
  });

  it('finds WebGL 2, or else WebGL 1, and releases the probe context at once', () => {
    const loseContext = vi.fn();
    expect(
      probeWebGL({ storage: memoryStorage(), search: '', createCanvas: canvasWith({ webgl: gl(loseContext) }) }),
    ).toBe(true);
    expect(current()).toEqual({ status: 'available', reason: null });
    expect(loseContext).toHaveBeenCalledTimes(1);
  });

  it('reports no context, and answers later calls with the first result', () => {
    const env = { storage: memoryStorage(), search: '', createCanvas: canvasWith({}) };
    expect(probeWebGL(env)).toBe(false);
    expect(current()).toEqual({ status: 'unavailable', reason: 'no webgl context at probe' });
    expect(probeWebGL({ ...env, createCanvas: canvasWith({ webgl2: gl() }) })).toBe(false);
    expect(current().status).toBe('unavailable');
  });

  it('counts a canvas that throws as no context', () => {
    const createCanvas = () => {
      throw new Error('no canvas here');
    };
    expect(probeWebGL({ storage: memoryStorage(), search: '', createCanvas })).toBe(false);
    expect(current().status).toBe('unavailable');
  });

  it('keeps a context it made even when releasing it throws', () => {
    const loseContext = vi.fn(() => {
      throw new Error('already lost');
    });
    expect(
      probeWebGL({ storage: memoryStorage(), search: '', createCanvas: canvasWith({ webgl2: gl(loseContext) }) }),
    ).toBe(true);
  });

  it('never overwrites a failure reported before the probe', () => {
    markWebGLBroken('lost before the probe');
    expect(probeWebGL({ storage: memoryStorage(), search: '', createCanvas: canvasWith({ webgl2: gl() }) })).toBe(true);
    expect(current()).toEqual({ status: 'broken', reason: 'lost before the probe' });
  });

  it('keeps forced-off when a view fails afterwards', () => {
    probeWebGL({ storage: memoryStorage(), search: 'webgl=off', createCanvas: canvasWith({ webgl2: gl() }) });
    markWebGLBroken('WebGL context lost');
    expect(current().status).toBe('forced-off');
  });
});

describe('markWebGLBroken', () => {
  it('keeps the first 200 characters of the reason', () => {
    webglStatusStore.setState({ status: 'available', reason: null });
    markWebGLBroken('x'.repeat(500));
    expect(webglStatusStore.getState().reason).toBe('x'.repeat(200));
  });

  it.each(['unavailable', 'forced-off', 'broken'] as const)('leaves the status %s alone', (status) => {
    webglStatusStore.setState({ status, reason: 'first' });
    markWebGLBroken('second');
    expect(current()).toEqual({ status, reason: 'first' });
  });
});

describe('webglUsable', () => {
  it.each([
    ['unknown', true],
    ['available', true],
    ['unavailable', false],
    ['broken', false],
    ['forced-off', false],
  ] as const)('is %s: %s', (state, expected) => {
    webglStatusStore.setState({ status: state });
    expect(webglUsable()).toBe(expected);
  });
});

describe('isWebGLError', () => {
  it.each<[unknown, boolean]>([
    [new Error('WebGL context could not be created'), true],
    [new Error('Error creating GL Context'), true],
    ['The Rendering Context was lost', true],
    [new Error('CONTEXT LOST'), true],
    [new Error('Cannot read properties of undefined'), false],
    [null, false],
  ])('reads %s as %s', (error, expected) => {
    expect(isWebGLError(error)).toBe(expected);
  });
});
