import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import type { WebhookIntegration } from '../../../lib/cloud/webhooks';
import { HttpToolDialog } from './http-tool-dialog';
import { WebhookDialog } from './webhook-dialog';

const checked = (group: string) =>
  within(screen.getByRole('radiogroup', { name: group }))
    .getAllByRole('radio')
    .find((radio) => radio.getAttribute('aria-checked') === 'true')?.textContent;

describe('the HTTP tool dialog', () => {
  it('opens a stored Basic header as "Basic Auth" with empty fields and saves the header untouched', async () => {
    const onSave = vi.fn();
    const item: WebhookIntegration = {
      id: 'h1',
      name: 'Weather',
      url_pattern: 'https://x.test',
      http_method: 'GET',
      headers: '{"Authorization":"Basic dTpw"}',
    };
    render(<HttpToolDialog item={item} busy={false} onSave={onSave} onClose={() => {}} />);
    expect(screen.getByRole('dialog', { name: 'Edit HTTP Request' })).toBeInTheDocument();
    expect(checked('Authentication')).toBe('Basic Auth');
    expect(checked('Input Mode')).toBe('JSON');
    expect(screen.getByLabelText('Username')).toHaveValue('');
    expect(screen.getByLabelText('Password')).toHaveAttribute('type', 'password');
    await userEvent.click(screen.getByRole('button', { name: 'Save Changes' }));
    expect(onSave).toHaveBeenCalledWith(
      expect.objectContaining({ headers_template: '{"Authorization":"Basic dTpw"}', url_pattern: 'https://x.test' }),
    );
  });

  it('shows the body only for methods that carry one, and carries rows into JSON and back', async () => {
    render(<HttpToolDialog item={null} busy={false} onSave={() => {}} onClose={() => {}} />);
    expect(screen.getByRole('button', { name: 'Create HTTP Tool' })).toBeDisabled();
    expect(screen.queryByText('Body')).not.toBeInTheDocument();
    await userEvent.click(screen.getByRole('radio', { name: 'PATCH' }));
    expect(screen.getByText('Body')).toBeInTheDocument();
    await userEvent.type(screen.getByRole('textbox', { name: 'Headers header name 1' }), 'Accept');
    await userEvent.type(screen.getByRole('textbox', { name: 'Headers value 1' }), 'json');
    await userEvent.click(screen.getByRole('radio', { name: 'JSON' }));
    const headers = screen.getByRole('textbox', { name: 'Headers JSON' });
    expect(headers).toHaveValue('{\n  "Accept": "json"\n}');
    await userEvent.clear(headers);
    await userEvent.click(headers);
    await userEvent.paste('[1]');
    await userEvent.click(screen.getByRole('radio', { name: 'Fields' }));
    expect(screen.getByRole('textbox', { name: 'Headers header name 1' })).toHaveValue('');
    expect(screen.queryByRole('textbox', { name: 'Headers header name 2' })).not.toBeInTheDocument();
  });
});

describe('the webhook dialog', () => {
  it('opens a config with a username and a header name as "Basic Auth", and masks the secrets', async () => {
    const item: WebhookIntegration = {
      id: 'w1',
      name: 'Inbox',
      direction: 'inbound',
      auth_config: { username: 'u', password: 'p', header_name: 'X-H' },
    };
    render(<WebhookDialog item={item} busy={false} onSave={() => {}} onClose={() => {}} />);
    expect(screen.getByRole('dialog', { name: 'Edit Webhook' })).toBeInTheDocument();
    expect(checked('Authentication')).toBe('Basic Auth');
    expect(screen.getByLabelText('Password')).toHaveValue('p');
    await userEvent.click(screen.getByRole('radio', { name: 'Header Auth' }));
    expect(screen.getByLabelText('Expected value')).toHaveAttribute('type', 'password');
    await userEvent.click(screen.getByRole('button', { name: 'Show Expected value' }));
    expect(screen.getByLabelText('Expected value')).toHaveAttribute('type', 'text');
  });

  it('shows the address to be made for a new webhook, and can save only with a name', async () => {
    const onSave = vi.fn();
    render(<WebhookDialog item={null} busy={false} onSave={onSave} onClose={() => {}} />);
    expect(screen.getByText(/\/api\/webhooks\/incoming\/<generated-on-save>$/)).toBeInTheDocument();
    const create = screen.getByRole('button', { name: 'Create Webhook' });
    await userEvent.type(screen.getByLabelText('Name'), '  ');
    expect(create).toBeDisabled();
    await userEvent.type(screen.getByLabelText('Name'), 'Inbox');
    await userEvent.click(screen.getByRole('radio', { name: 'After Processing' }));
    expect(
      screen.getByText('Hold the connection open until the companion finishes, then return the result.'),
    ).toBeInTheDocument();
    await userEvent.click(create);
    expect(onSave).toHaveBeenCalledWith({
      name: '  Inbox',
      description: '',
      direction: 'inbound',
      http_method: 'POST',
      response_mode: 'after_processing',
    });
  });
});
