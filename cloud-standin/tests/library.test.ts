import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { startTestStandin, type TestStandin } from './support/standin';

type Row = Record<string, unknown> & { id: string };
const notes = 'b0c1d2e3-f4a5-4b6c-8d7e-000000000002';

describe('the Library', () => {
  let t: TestStandin;

  beforeEach(async () => {
    t = await startTestStandin();
    await t.signIn();
  });
  afterEach(async () => {
    await t.close();
  });

  it('totals its lists and reads them a page at a time', async () => {
    expect(await t.api.library.overview()).toEqual({
      artifacts: { total: 41 },
      reports: { total: 2 },
      uploads: { total: 2 },
    });
    expect(await t.api.library.artifacts<Row[]>({ limit: 40, offset: 0 })).toHaveLength(40);
    expect(await t.api.library.artifacts<Row[]>({ limit: 80, offset: 0 })).toHaveLength(41);
    expect((await t.api.library.artifacts<Row[]>({ limit: 2, offset: 1 })).map((a) => a.title)).toEqual([
      'notes.txt',
      'report.pdf',
    ]);
    const [report] = await t.api.library.reports<Row[]>({ limit: 30, offset: 0 });
    expect(report).toMatchObject({ what_was_asked: 'Check the tide tables', tasks: [] });
  });

  it('answers one artifact with an address this server serves, and 404 with a detail for none', async () => {
    const artifact = await t.api.library.artifact<Row>(notes);
    expect(artifact.content_url).toBe(`${t.running.url}/library-content/notes.txt`);
    const served = await t.raw('/library-content/notes.txt');
    expect(served.headers.get('content-type')).toContain('text/plain');
    expect(await served.text()).toBe('Tide at 06:12. Crew of four. Bring rope.\n');
    await expect(t.api.library.artifact('nope')).rejects.toMatchObject({
      status: 404,
      detail: 'This artifact does not exist.',
    });
  });

  it('shares by link and with the one other person of the account', async () => {
    expect(await t.api.artifactSharing.get(notes)).toEqual({
      link: null,
      people: [],
      addable_people: [{ user_id: 'u-team-1', name: 'Team Member' }],
    });
    const link = await t.api.artifactSharing.createLink<Row>(notes);
    expect(link).toMatchObject({ url: `${t.running.url}/shared/${notes}`, active: true });
    await t.api.artifactSharing.addPerson(notes, 'u-team-1');
    expect(await t.api.artifactSharing.get(notes)).toMatchObject({
      link: { active: true },
      people: [{ user_id: 'u-team-1', name: 'Team Member' }],
      addable_people: [],
    });
    await t.api.artifactSharing.removePerson(notes, 'u-team-1');
    await t.api.artifactSharing.revokeLink(notes);
    expect(await t.api.artifactSharing.get(notes)).toMatchObject({ link: null, people: [] });
    await expect(t.api.artifactSharing.addPerson(notes, 'stranger')).rejects.toMatchObject({ status: 404 });
  });
});
