import { fireEvent, render, screen } from '@testing-library/react';
import { afterEach, describe, expect, it, vi } from 'vitest';
import { CONFIG_REQUEST_EVENT } from '../../../lib/page/config-request';
import { replayCrossWindow, setWindowLink } from '../../../lib/page/cross-window';
import { MiniInput } from './mini-input';

const heard: unknown[] = [];
const listen = (event: Event) => heard.push((event as CustomEvent).detail);

afterEach(() => {
  window.removeEventListener(CONFIG_REQUEST_EVENT, listen);
  heard.length = 0;
  setWindowLink(null);
});

describe('the mini input', () => {
  it.each<[string, string, unknown[], string]>([
    ['a text', '  make it blue ', [{ source: 'canvas_config', message: 'make it blue', name: 'Q3', nodeId: 'n1' }], ''],
    ['spaces only', '   ', [], '   '],
  ])('Enter with %s', (_name, text, requests, left) => {
    window.addEventListener(CONFIG_REQUEST_EVENT, listen);
    const onSent = vi.fn();
    render(<MiniInput source="canvas_config" metadata={{ name: 'Q3', nodeId: 'n1' }} onSent={onSent} />);
    const field = screen.getByRole('textbox', { name: 'Ask Olvy to configure this...' });
    fireEvent.change(field, { target: { value: text } });
    expect(screen.getByRole('button', { name: 'Send to Olvy' })).toHaveProperty('disabled', requests.length === 0);
    fireEvent.keyDown(field, { key: 'Enter' });
    expect(heard).toEqual(requests);
    expect(field).toHaveValue(left);
    expect(onSent).toHaveBeenCalledTimes(requests.length);
  });

  it('the metadata never overrides the source or the message', () => {
    window.addEventListener(CONFIG_REQUEST_EVENT, listen);
    render(<MiniInput source="tools" metadata={{ source: 'forged', message: 'forged' }} />);
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'add a tool' } });
    fireEvent.click(screen.getByRole('button', { name: 'Send to Olvy' }));
    expect(heard).toEqual([{ source: 'tools', message: 'add a tool' }]);
  });

  it('in a detached window sends the request to the main window, where the assistant hears it', () => {
    window.addEventListener(CONFIG_REQUEST_EVENT, listen);
    const sentToMain: [string, unknown][] = [];
    setWindowLink({
      label: () => 'detached-dashboard-d1',
      emitToMain: (event, payload) => sentToMain.push([event, payload]),
    });
    render(<MiniInput source="dashboard_config" metadata={{ name: 'Harbour', id: 'd1' }} />);
    fireEvent.change(screen.getByRole('textbox'), { target: { value: 'add a revenue chart' } });
    fireEvent.keyDown(screen.getByRole('textbox'), { key: 'Enter' });
    const request = { name: 'Harbour', id: 'd1', source: 'dashboard_config', message: 'add a revenue chart' };
    expect(heard).toEqual([]);
    expect(sentToMain).toEqual([['xwin:config-request', request]]);

    setWindowLink(null);
    const [[event, payload]] = sentToMain as [[string, unknown]];
    expect(replayCrossWindow(event, payload)).toBe(true);
    expect(heard).toEqual([request]);
  });

  it.each([null, 'text', { source: 'tools' }, { message: 'x' }, { source: 1, message: 'x' }])(
    'in main, a cross-window request %j that is not one raises nothing',
    (payload) => {
      window.addEventListener(CONFIG_REQUEST_EVENT, listen);
      replayCrossWindow('xwin:config-request', payload);
      expect(heard).toEqual([]);
    },
  );
});
