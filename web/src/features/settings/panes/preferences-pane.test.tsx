import { render, screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { expect, it } from 'vitest';
import { PreferencesPane } from './preferences-pane';

it('keeps the render quality closed under "Look" until it is opened', async () => {
  render(<PreferencesPane />);
  expect(screen.queryByRole('radiogroup', { name: 'Render quality' })).toBeNull();
  await userEvent.click(screen.getByRole('button', { name: /Look/ }));
  expect(screen.getByRole('radiogroup', { name: 'Render quality' })).toBeInTheDocument();
});
