// @vitest-environment node
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { at, cloud } from '../test/cloud';
import { defaultRegions, useRegionStore } from './region-store';

const regions = () => useRegionStore.getState();
const answer = (body: unknown, status = 200) =>
  cloud.use(http.get(at('/world/regions'), () => HttpResponse.json(body as never, { status })));

describe('world regions', () => {
  it('starts with five regions on a pentagon of radius 8', () => {
    expect(regions().regions.map((r) => [r.id, r.name, r.color, r.center, r.seed, r.viewMode])).toEqual([
      ['work', 'Work', '#FF6D00', [0, -8], 1, 'composite'],
      ['creative', 'Creative', '#8338ec', [7.6, -2.5], 2, 'composite'],
      ['knowledge', 'Knowledge', '#4fc3f7', [4.7, 6.5], 3, 'composite'],
      ['code', 'Code', '#10b981', [-4.7, 6.5], 4, 'composite'],
      ['personal', 'Personal', '#ff8c42', [-7.6, -2.5], 5, 'composite'],
    ]);
  });

  it('takes the user’s regions, wrapping the places and colours after five', async () => {
    const seven = Array.from({ length: 7 }, (_, l) => ({ id: `r${l}`, name: `R${l}` }));
    answer([...seven.slice(0, 6), { ...seven[6], color: '#123456', file_count: 4, view_mode: 'flat', mountains: [1] }]);
    await regions().loadFromAPI();
    const loaded = regions().regions;
    expect(loaded).toHaveLength(7);
    expect(loaded[5]!.center).toEqual(loaded[0]!.center);
    expect(loaded[6]!.center).toEqual(loaded[1]!.center);
    expect(loaded[5]).toMatchObject({ id: 'r5', color: '#FF6D00', seed: 6, fileCount: 0, viewMode: 'composite' });
    expect(loaded[6]).toMatchObject({ color: '#123456', fileCount: 4, viewMode: 'flat', mountains: [1] });
    expect(regions()).toMatchObject({ loaded: true, version: 1 });
  });

  it.each([
    ['an empty answer', () => answer([])],
    ['an answer that is not a list', () => answer({ regions: [] })],
    ['a failure', () => answer({ detail: 'down' }, 500)],
  ])('keeps the defaults and marks them loaded after %s', async (_case, arrange) => {
    arrange();
    await regions().loadFromAPI();
    expect(regions()).toMatchObject({ regions: defaultRegions(), loaded: true, version: 0 });
  });
});
