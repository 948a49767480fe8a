// @vitest-environment node
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { at, cloud } from '../test/cloud';
import {
  applyConsentPatch,
  consentFrom,
  useAnalyticsConsentStore,
  type AnalyticsConsent,
} from './analytics-consent-store';

const consent = () => useAnalyticsConsentStore.getState();

const record = (fields: Partial<AnalyticsConsent> = {}): AnalyticsConsent => ({
  enabled: false,
  default_enabled: false,
  sale_share_opt_out: false,
  chosen: false,
  show_notice: true,
  notice_seen: false,
  allowed: false,
  ...fields,
});

function serve(initial: AnalyticsConsent, patchStatus = 200) {
  const patches: unknown[] = [];
  cloud.use(
    http.get(at('/user/analytics-consent'), () => HttpResponse.json(initial)),
    http.patch(at('/user/analytics-consent'), async ({ request }) => {
      const patch = (await request.json()) as Record<string, unknown>;
      patches.push(patch);
      if (patchStatus !== 200) return HttpResponse.json({ detail: 'no' }, { status: patchStatus });
      return HttpResponse.json({ ...initial, ...patch, chosen: 'enabled' in patch, show_notice: false });
    }),
  );
  return patches;
}

describe('analytics consent', () => {
  it.each([
    ['switching on', record(), { enabled: true }, { enabled: true, chosen: true, show_notice: false, allowed: true }],
    [
      'switching on while opted out of sale and share',
      record({ sale_share_opt_out: true }),
      { enabled: true },
      { enabled: true, chosen: true, allowed: false },
    ],
    [
      'seeing the notice of a default-on account',
      record({ enabled: true }),
      { notice_seen: true },
      { notice_seen: true, show_notice: false, allowed: true },
    ],
    [
      'seeing the notice after an earlier choice keeps what was allowed',
      record({ enabled: true, chosen: true, allowed: false }),
      { notice_seen: true },
      { allowed: false, notice_seen: true },
    ],
  ] as const)('%s changes the record at once', (_case, before, patch, expected) => {
    expect(applyConsentPatch(before, patch)).toMatchObject(expected);
  });

  it('reads a record whose fields are not booleans as false', () => {
    expect(consentFrom({ enabled: 'yes', allowed: true })).toEqual(record({ show_notice: false, allowed: true }));
  });

  it('loads the record and opens the notice when the cloud asks for it', async () => {
    serve(record());
    await consent().load();
    expect(consent()).toMatchObject({ phase: 'ready', noticeOpen: true, consent: record() });
  });

  it('marks a failed load as an error and leaves the notice closed', async () => {
    cloud.use(http.get(at('/user/analytics-consent'), () => HttpResponse.json({}, { status: 503 })));
    await consent().load();
    expect(consent()).toMatchObject({ phase: 'error', noticeOpen: false, consent: null });
  });

  it('puts the earlier record back and flags the error when a save is refused', async () => {
    serve(record(), 500);
    await consent().load();
    const saving = consent().setEnabled(true);
    expect(consent()).toMatchObject({ saving: true, consent: { enabled: true } });
    await saving;
    expect(consent()).toMatchObject({ saving: false, saveError: true, consent: record() });
  });

  it('closes the notice at once and takes the answer of the save', async () => {
    const patches = serve(record({ enabled: true, default_enabled: true }));
    await consent().load();
    const dismissing = consent().dismissNotice();
    expect(consent().noticeOpen).toBe(false);
    await dismissing;
    expect(patches).toEqual([{ notice_seen: true }]);
    expect(consent()).toMatchObject({ saving: false, saveError: false, consent: { notice_seen: true } });
  });

  it('does nothing without a record', async () => {
    const patches = serve(record());
    await consent().setEnabled(true);
    expect(patches).toEqual([]);
    expect(consent().consent).toBeNull();
  });

  it('drops an answer that arrives after a reset', async () => {
    serve(record());
    const loading = consent().load();
    consent().reset();
    await loading;
    expect(consent()).toMatchObject({ phase: 'idle', consent: null, noticeOpen: false });
  });
});
