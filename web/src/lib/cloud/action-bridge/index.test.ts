// @vitest-environment node
// Outside the desktop shell there is no machine to act on: the bridge stays quiet.
import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { at, cloud } from '../../../test/cloud';
import { startActionBridge } from './index';

describe('startActionBridge outside the desktop shell', () => {
  it('neither registers nor opens the tenant stream', async () => {
    const asked: string[] = [];
    cloud.use(
      http.all(at('/*'), ({ request }) => {
        asked.push(new URL(request.url).pathname);
        return HttpResponse.json({});
      }),
    );
    const opened = vi.fn();
    vi.stubGlobal('EventSource', opened);
    startActionBridge();
    await new Promise((resolve) => setTimeout(resolve, 20));
    expect(asked).toEqual([]);
    expect(opened).not.toHaveBeenCalled();
    vi.unstubAllGlobals();
  });
});
