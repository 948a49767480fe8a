import { describe, expect, it, vi } from 'vitest';
import { memoryStorage } from '../../test/fakes';
import { isWebglError, markWebglBroken, probeWebgl, useWebglStore } from './webgl';

function canvasWith(contexts: Record<string, unknown>): () => HTMLCanvasElement {
  return () => ({ getContext: (kind: string) => contexts[kind] ?? null }) as unknown as HTMLCanvasElement;
}

const gl = (loseContext = vi.fn()) => ({
  getExtension: (name: string) => (name === 'WEBGL_lose_context' ? { loseContext } : null),
});

describe('graphics probe', () => {
  it.each([
    ['the page address says webgl=off', memoryStorage(), '?webgl=off'],
    ['page storage says olvy.webgl=off', memoryStorage({ 'olvy.webgl': 'off' }), ''],
  ])('is forced off when %s, without touching a canvas', (_label, storage, search) => {
    const createCanvas = vi.fn(canvasWith({ webgl2: gl() }));
    expect(probeWebgl({ storage, search, createCanvas })).toEqual({
      status: 'forced-off',
      reason: 'QA override (?webgl=off / olvy.webgl=off)',
    });
    expect(createCanvas).not.toHaveBeenCalled();
  });

  it('finds WebGL 2, or else WebGL 1, and releases the probe context at once', () => {
    const loseContext = vi.fn();
    expect(
      probeWebgl({ storage: memoryStorage(), search: '', createCanvas: canvasWith({ webgl: gl(loseContext) }) }).status,
    ).toBe('available');
    expect(loseContext).toHaveBeenCalledTimes(1);
  });

  it('reports no context, and answers later calls with the first result', () => {
    const env = { storage: memoryStorage(), search: '', createCanvas: canvasWith({}) };
    expect(probeWebgl(env)).toEqual({ status: 'unavailable', reason: 'no webgl context at probe' });
    expect(probeWebgl({ ...env, createCanvas: canvasWith({ webgl2: gl() }) }).status).toBe('unavailable');
  });

  it('counts a canvas that throws as no context', () => {
    const createCanvas = () => {
      throw new Error('no canvas here');
    };
    expect(probeWebgl({ storage: memoryStorage(), search: '', createCanvas }).status).toBe('unavailable');
  });

  it('never overwrites a failure reported before the probe', () => {
    markWebglBroken('lost before the probe');
    expect(probeWebgl({ storage: memoryStorage(), search: '', createCanvas: canvasWith({ webgl2: gl() }) })).toEqual({
      status: 'broken',
      reason: 'lost before the probe',
    });
  });
});

describe('markWebglBroken', () => {
  it('keeps the first 200 characters of the reason', () => {
    useWebglStore.setState({ status: 'available', reason: null });
    markWebglBroken('x'.repeat(300));
    expect(useWebglStore.getState().reason).toHaveLength(200);
  });

  it.each(['unavailable', 'forced-off', 'broken'] as const)('leaves the status %s alone', (status) => {
    useWebglStore.setState({ status, reason: 'first' });
    markWebglBroken('second');
    expect(useWebglStore.getState()).toEqual({ status, reason: 'first' });
  });
});

describe('isWebglError', () => {
  it.each<[unknown, boolean]>([
    [new Error('WebGL context could not be created'), true],
    [new Error('Error creating GL Context'), true],
    ['The Rendering Context was lost', true],
    [new Error('CONTEXT LOST'), true],
    [new Error('Cannot read properties of undefined'), false],
    [null, false],
  ])('reads %s as %s', (error, expected) => {
    expect(isWebglError(error)).toBe(expected);
  });
});
