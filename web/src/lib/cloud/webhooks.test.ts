// @vitest-environment node
import { http, HttpResponse } from 'msw';
import { describe, expect, it } from 'vitest';
import { at, cloud } from '../../test/cloud';
import { BASE_URL } from './cloud-client';
import { fetchWebhooks, inboundWebhookUrl, webhookList } from './webhooks';

const hook = { id: 'w1', name: 'Inbox', direction: 'inbound' };

describe('the webhook list', () => {
  it.each<[string, unknown, unknown[]]>([
    ['an array', [hook], [hook]],
    ['an object with webhooks', { webhooks: [hook] }, [hook]],
    ['an empty object', {}, []],
    ['a text', 'nope', []],
    ['null', null, []],
    ['an object whose webhooks is not a list', { webhooks: 'x' }, []],
    ['items without an id', [hook, { name: 'x' }, null], [hook]],
  ])('reads %s', (_shape, answer, list) => {
    expect(webhookList(answer)).toEqual(list);
  });

  it('a failed read is a failure, not an empty list', async () => {
    cloud.use(http.get(at('/webhook-integrations'), () => new HttpResponse(null, { status: 500 })));
    await expect(fetchWebhooks()).rejects.toThrow();
  });

  it('addresses an inbound webhook on the cloud app host', () => {
    expect(inboundWebhookUrl('abc-1')).toBe(`${BASE_URL}/api/webhooks/incoming/abc-1`);
  });
});
