import { http, HttpResponse } from 'msw';
import { describe, expect, it, vi } from 'vitest';
import { cloud } from '../../test/cloud';
import { BASE_URL } from '../cloud/cloud-client';
import { standinLibrary } from './standin';
import type { PaymentAppearance } from './types';

const appearance = { theme: 'night', variables: {}, rules: {} } as PaymentAppearance;

describe('the stand-in payment library', () => {
  it.each([['ready'], ['loaderror']])('draws a test box and reports "%s" as the stand-in says', async (state) => {
    cloud.use(http.get(`${BASE_URL}/payments/element`, () => HttpResponse.json({ state })));
    const instance = await standinLibrary.load('pk_test');
    const element = instance.elements({ clientSecret: 'seti_s', appearance }).create('payment', { layout: 'tabs' });
    const reported = vi.fn();
    element.on('ready', () => reported('ready'));
    element.on('loaderror', () => reported('loaderror'));
    const container = document.createElement('div');
    element.mount(container);
    expect(container.textContent).toBe('Test card (stand-in)');
    await vi.waitFor(() => expect(reported).toHaveBeenCalledWith(state));
    element.destroy();
    expect(container.textContent).toBe('');
  });

  it('confirms with the set-up secret and reads back the card, an error, or nothing', async () => {
    const sent: unknown[] = [];
    const answers: object[] = [{ payment_method: 'pm_1' }, { error: { message: 'Declined.' } }, {}];
    cloud.use(
      http.post(`${BASE_URL}/payments/confirm-setup`, async ({ request }) => {
        sent.push(await request.json());
        return HttpResponse.json(answers[sent.length - 1]);
      }),
    );
    const instance = await standinLibrary.load('pk_test');
    const elements = instance.elements({ clientSecret: 'seti_s', appearance });
    const confirm = () => instance.confirmSetup({ elements, redirect: 'if_required', confirmParams: {} });
    expect(await confirm()).toEqual({ setupIntent: { payment_method: 'pm_1' } });
    expect(await confirm()).toEqual({ error: { message: 'Declined.' } });
    expect(await confirm()).toEqual({ setupIntent: { payment_method: null } });
    expect(sent).toEqual([{ client_secret: 'seti_s' }, { client_secret: 'seti_s' }, { client_secret: 'seti_s' }]);
  });
});
